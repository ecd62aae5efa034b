// The conditions page. Stand-in until it is built.
#include "app/mainframe.h"
#include "app/notbuilt.h"

void mainframe::show_conditions(bool)
{
    delete_page_in_view();
    make_not_built_page(this, "The conditions page");
    SendSizeEvent();
}

// The research rows' handlers that the listing page binds.
void mainframe::on_link(wxListEvent&)
{
}

void mainframe::on_research_activated(wxListEvent&)
{
}
