// Stand-in until the Show filter is built: says so and declines.
#include "editors/customize.h"

#include "platform/notbuilt.h"

customize::customize() : wxDialog(nullptr, wxID_ANY, "Customize")
{
}

int customize::ShowModal()
{
    show_not_built("The Show filter");
    return wxID_CANCEL;
}
