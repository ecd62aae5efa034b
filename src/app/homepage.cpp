// The home page, the vehicle pages and the Home tool. Stand-ins until they
// are built: Home clears the vehicle and part chosen and shows a plain page;
// the vehicle pages show plain pages.
#include "app/mainframe.h"
#include "app/notbuilt.h"

#include <strings.h>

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

char vehicle_type_code(const char* type)
{
    static const struct {
        const char* name;
        char code;
    } codes[] = {
        {"Sportbike", 'S'}, {"Cruiser", 'C'}, {"Dirtbike", 'D'}, {"Chopper", 'R'}, {"ATV", 'A'},
        {"UTV", 'U'},       {"Scooter", 'O'}, {"PWC", 'P'},      {"Snowmobile", 'N'}, {"Golf Cart", 'G'},
    };
    if (!type)
        return 0;
    for (const auto& c : codes)
        if (strcasecmp(c.name, type) == 0)
            return c.code;
    return 0;
}

namespace {

void show_vehicle_page_stand_in(mainframe& frame)
{
    frame.delete_page_in_view();
    frame.active_list = nullptr;
    make_not_built_page(&frame, "Choosing a vehicle");
    frame.SendSizeEvent();
}

}

void mainframe::refresh_navigation()
{
    show_vehicle_page_stand_in(*this);
}

void mainframe::show_database_years()
{
    show_vehicle_page_stand_in(*this);
}

void mainframe::show_database_makes()
{
    show_vehicle_page_stand_in(*this);
}

void mainframe::show_models()
{
    show_vehicle_page_stand_in(*this);
}

void mainframe::show_submodels()
{
    show_vehicle_page_stand_in(*this);
}

void mainframe::on_make_tile(const tile_pick*)
{
    show_vehicle_page_stand_in(*this);
}

void mainframe::on_model_tile(const tile_pick*)
{
    show_vehicle_page_stand_in(*this);
}

std::set<wxString> mainframe::load_recent()
{
    return {};
}

void mainframe::show_tracker_record(const wxString&, const recentbike*)
{
    show_vehicle_page_stand_in(*this);
}
