// The parts page. Stand-ins until it is built.
#include "app/mainframe.h"
#include "app/notbuilt.h"

void mainframe::show_parts(const wxString*)
{
    delete_page_in_view();
    make_not_built_page(this, "The parts page");
    SendSizeEvent();
}

void mainframe::update_picture_status()
{
}
