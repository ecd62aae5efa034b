// "Change lister". Stand-in until it is built.
#include "app/mainframe.h"
#include "platform/notbuilt.h"

void mainframe::on_change_lister(wxCommandEvent&)
{
    show_not_built("Changing the lister");
}
