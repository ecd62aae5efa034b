// Context menu of the research lists. Stand-ins until it is built.
#include "app/mainframe.h"

void mainframe::on_research_menu(wxContextMenuEvent&)
{
}

void mainframe::on_edit_price(wxCommandEvent&)
{
}

void mainframe::on_edit_listing(wxCommandEvent&)
{
}

void mainframe::on_show_titles(wxCommandEvent&)
{
}
