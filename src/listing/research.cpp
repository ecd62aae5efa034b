// Price research of the listing page. Stand-ins until it is built.
#include "listing/listingpage.h"

#include <wx/event.h>

void listing_page::search_prices(wxCommandEvent&)
{
}

void listing_page::on_research_key(wxKeyEvent& event)
{
    event.Skip();
}

void listing_page::on_more_results(wxCommandEvent&)
{
}

void listing_page::on_research_thumbnail(wxListCtrl*, long, const std::string&)
{
}

void listing_page::on_research_hover(wxMouseEvent& event)
{
    event.Skip();
}
