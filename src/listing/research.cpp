// Price research of the listing page. Stand-ins until it is built.
#include "app/mainframe.h"

#include <wx/event.h>

void mainframe::search_prices(wxCommandEvent&)
{
}

void mainframe::on_research_key(wxKeyEvent& event)
{
    event.Skip();
}

void mainframe::on_more_results(wxCommandEvent&)
{
}

void mainframe::on_research_thumbnail(wxListCtrl*, long, const std::string&)
{
}

void mainframe::on_research_hover(wxMouseEvent& event)
{
    event.Skip();
}
