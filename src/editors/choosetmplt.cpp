// Stand-in until the listing-template chooser is built: says so and declines.
#include "editors/choosetmplt.h"

#include "platform/notbuilt.h"

choosetmplt::choosetmplt() : wxDialog(nullptr, wxID_ANY, "Choose template")
{
}

int choosetmplt::ShowModal()
{
    show_not_built("The listing-template chooser");
    return wxID_CANCEL;
}
