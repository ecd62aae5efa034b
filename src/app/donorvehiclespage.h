#pragma once
// The tracker road ("Enable RideRoster"): the recent donor vehicles of the
// maker's server ("/recent.json") as tiles in place of the home page,
// opening one (its model becomes the session's vehicle and the donor-vehicle
// panel is filled in), hiding one, or starting a new one ("Add New...": the
// makes of the model list).
//
// The records read are kept by bike name for the program's run (a later
// reply without a video address keeps the one read before). The requests
// run off the GUI thread; everything else is GUI thread only.
#include "app/pagecontext.h"
#include "app/recentbike.h"
#include "app/tilepage.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>

class donor_vehicles_page : public tilepage {
public:
    // The donor vehicles of that name (show_recent builds the page).
    donor_vehicles_page(const page_context& ctx, const std::set<wxString>& names);

    // The records read so far, by bike name (UTF-8).
    static std::map<std::string, recentbike>& recent_vehicles();

    // Home with the tracker: the page follows once the records are there.
    static void show_recent(const page_context& ctx);
    // Fetches "/recent.json" off the GUI thread; then(names) runs on the GUI
    // thread, while the main window lives, once the records are read. A failure is
    // told in a message box instead.
    static void with_recent(const page_context& ctx, std::function<void(const std::set<wxString>&)> then);
    // Asks the maker's server for "/recent.json" (a worker thread); throws
    // what the seller is told when no JSON answer came.
    static nlohmann::json fetch_recent();
    // Reads a "/recent.json" reply into the records; the names to show.
    static std::set<wxString> take_recent(const nlohmann::json& reply);
    // The donor-vehicle panel of that bike name filled from its record as the
    // server has it now (Back to the panel).
    static void reopen_record(const page_context& ctx, const wxString& name);
    // The donor-vehicle panel filled from the record (may be null: empty boxes).
    static void show_tracker_record(const page_context& ctx, const wxString& name, const recentbike* record);
    // Hides the bike name from the list ("Ignore Recent"), then Home.
    static void on_ignore_recent(const page_context& ctx, const wxString& label);

    // A tile: opens its donor vehicle (the add tile: the makes).
    void on_recent_vehicle(const tile_pick* pick);
    // A tile's menu: "&Edit" opens it, "&Delete" hides it.
    void on_recent_menu(const tile_pick* pick);

private:
    const page_context ctx;
};
