// The listing page. Stand-ins until it is built.
#include "app/mainframe.h"
#include "app/notbuilt.h"

void mainframe::show_listing_page(wxString, wxString)
{
    delete_page_in_view();
    make_not_built_page(this, "The listing page");
    SendSizeEvent();
}

void mainframe::on_active_order(wxCommandEvent&)
{
}

void mainframe::on_sold_order(wxCommandEvent&)
{
}
