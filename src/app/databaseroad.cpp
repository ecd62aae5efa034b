// The vehicles-database road: years (newest first), makes, models and
// submodels of the maker's vehicles database for the chosen vehicle type.
// The vehicle is put together on the way: one model line whose first and
// last year are the chosen year, the database's title and keywords.
#include "app/mainframe.h"

#include "app/modelroad.h"
#include "app/startup.h"
#include "app/vehicletypes.h"
#include "app/vehiclesdb.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/vehicles.h"

namespace {

// Turns the session's vehicle type text into the char code that the database lookups take.
char type_code(const wxString& vehicle_type)
{
    return vehicle_type_code(to_utf8(vehicle_type).c_str());
}

// The database road's model line (the first range; made when missing).
modelrange& database_range(model& m)
{
    // Steps entered by Back after an empty model was set find no range. One is made here so
    // front() is always valid.
    if (m.ranges.empty())
        m.ranges.emplace_back();
    return m.ranges.front();
}

}

void mainframe::show_database_years()
{
    set_current_model(model());
    session.vehicle.from_database = true;
    // Every step reads the database through get_vehicles(false) on the GUI thread and passes the
    // result straight to the lookup.
    const auto names = database_years(get_vehicles(false), type_code(session.vehicle_type));
    show_tiles(names, nullptr, false, &mainframe::on_database_year, nullptr);
}

void mainframe::on_database_year(const tile_pick* pick)
{
    const int year = leading_digits(pick ? pick->label : wxString());
    choose_year_setting(year);
    modelrange range;
    range.firstyear = range.lastyear = year;
    // session.range is reset because the line it pointed at was just replaced.
    session.vehicle.ranges.assign(1, range);
    session.range.reset();
    show_database_makes();
}

void mainframe::show_database_makes()
{
    const int year = database_range(session.vehicle).firstyear;
    const auto names = database_makes(get_vehicles(false), type_code(session.vehicle_type), year);
    show_tiles(names, nullptr, true, &mainframe::on_database_make, nullptr);
}

void mainframe::on_database_make(const tile_pick* pick)
{
    session.vehicle.make = pick ? pick->label : wxString();
    // A part chosen for the previous make is cleared.
    session.chosen_part.reset();
    show_models();
}

void mainframe::show_models()
{
    const int year = database_range(session.vehicle).firstyear;
    const auto names = database_models(get_vehicles(false), type_code(session.vehicle_type), year, session.vehicle.make);
    SetTitle(wxString::FromUTF8(programname) + ": " + session.vehicle.make);
    show_tiles(names, nullptr, true, &mainframe::on_database_model, nullptr);
}

void mainframe::on_database_model(const tile_pick* pick)
{
    database_range(session.vehicle).name = pick ? pick->label : wxString();
    show_submodels();
}

void mainframe::show_submodels()
{
    session.range.reset();
    modelrange& range = database_range(session.vehicle);
    // Back to this step clears the submodel and the chosen line, so a new pick starts clean.
    range.submodel.clear();
    SetTitle(wxString::FromUTF8(programname) + ": " + wxString::Format("%d", range.firstyear) + " " +
             session.vehicle.make + " " + range.name);
    auto names = database_submodels(get_vehicles(false), type_code(session.vehicle_type), range.firstyear, session.vehicle.make,
                                    range.name);
    // For example, {"--"} skips the tiles, {"Base"} gets an extra "All Submodels" tile, and {"--",
    // "Base"} is shown unchanged.
    if (names == std::set<wxString>{"--"}) {
        // No submodels: straight on; the parts page replaces this page.
        on_database_submodel();
        return;
    }
    if (!names.count("--"))
        names.insert("All Submodels");
    show_tiles(names, nullptr, true, &mainframe::on_database_submodel, nullptr);
}

void mainframe::on_database_submodel(const tile_pick* pick)
{
    // With no pick, "--" stands for no submodel, the same marker the submodel lookup gives.
    const wxString value = pick ? pick->label : wxString("--");
    modelrange& range = database_range(session.vehicle);
    session.range = 0;
    // The lookup uses session.year, not the line's firstyear.
    const int year = session.year;
    const database_vehicle vehicle = find_database_vehicle(get_vehicles(false), type_code(session.vehicle_type), year,
                                                           session.vehicle.make, range.name, value);
    session.vehicle.title = vehicle.title;
    session.vehicle.keywords = vehicle.keywords;
    // The stored submodel is what the database returns, not the tile's label.
    range.submodel = vehicle.submodel;
    // This runs only once the vehicle is complete, and the parts page replaces this one.
    show_parts();
}
