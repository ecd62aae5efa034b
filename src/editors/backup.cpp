// Stand-in until the Reset dialog is built: says so and declines.
#include "editors/backup.h"

#include "platform/notbuilt.h"

backup::backup() : wxDialog(nullptr, wxID_ANY, "Reset")
{
}

int backup::ShowModal()
{
    show_not_built("Resetting the catalogue");
    return wxID_CANCEL;
}
