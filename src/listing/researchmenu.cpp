// Context menu of the research lists. Stand-ins until it is built.
#include "listing/listingpage.h"

void listing_page::on_research_menu(wxContextMenuEvent&)
{
}

void listing_page::on_edit_price(wxCommandEvent&)
{
}

void listing_page::on_edit_listing(wxCommandEvent&)
{
}

void listing_page::on_show_titles(wxCommandEvent&)
{
}
