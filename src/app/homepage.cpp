// The home page and the Home tool. Stand-ins until the home page is built:
// Home clears the vehicle and part chosen and shows a plain page.
#include "app/mainframe.h"
#include "app/notbuilt.h"

void mainframe::show_vehicle_types()
{
    make_not_built_page(this, "Choosing a vehicle");
    SendSizeEvent();
}

void mainframe::on_home(wxCommandEvent&)
{
    wxCriticalSectionLocker lock(frame_lock);
    set_current_model(model());
    current_part.title.clear();
    variation_titles.Clear();
    specifics.clear();
    listing_title_text = nullptr;
    active_list = nullptr;
    sold_list = nullptr;
    delete_page_in_view();
    show_vehicle_types();
}
