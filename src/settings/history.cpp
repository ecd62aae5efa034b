// Stand-in until the History dialog is built: says so and declines.
#include "settings/history.h"

#include "platform/notbuilt.h"

history::history(int) : wxDialog(nullptr, wxID_ANY, "History")
{
}

int history::ShowModal()
{
    show_not_built("The listing history");
    return wxID_CANCEL;
}
