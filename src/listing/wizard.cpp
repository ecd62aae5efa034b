// Back and Next of the listing wizard. Stand-ins until the wizard is built.
#include "app/mainframe.h"
#include "app/notbuilt.h"

void mainframe::on_back(wxCommandEvent&)
{
    show_not_built("Back");
}

void mainframe::on_next(wxCommandEvent&)
{
    show_not_built("Next");
}
