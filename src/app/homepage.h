#pragma once
// The home page: one tile per vehicle type, the "My Vehicles" tile that leads
// to the types of the user's own model list, and the MPN search box above
// them. A type tile starts the walk to a vehicle (the vehicles database, or
// the parts page for the types without vehicles); a search leads straight to
// the parts page in its MPN mode.
//
// The page owns its search box. GUI thread.
#include "app/pagecontext.h"
#include "app/tilepage.h"

#include <wx/image.h>
#include <wx/string.h>

#include <vector>

class wxTextCtrl;

// A home tile as decoded, before it is a bitmap of the display.
struct home_tile_art {
    wxString label;
    wxImage picture;   // may be invalid: no picture
};

// The home page's type tiles (home_tile_names) with their pictures decoded,
// in the page's order. Any thread: start-up decodes them on its own thread,
// while the GUI thread is still loading the toolkit, so that the main
// window's first page does not wait for them.
std::vector<home_tile_art> decode_home_tiles();

class homepage : public tilepage {
public:
    // The page for the vehicle-type tiles (home_tile_names); use
    // show_vehicle_types.
    homepage(const page_context& ctx, std::vector<tile> tiles);

    // Builds the home page in place of the page in view, the search box focused.
    static void show_vehicle_types(const page_context& ctx);
    // The same with the tiles decoded ahead (decode_home_tiles).
    static void show_vehicle_types(const page_context& ctx, std::vector<home_tile_art> decoded);
    // Home: the session forgets the vehicle, the part, its specifics and the
    // pictures of the listing left (the seller was asked); then the home
    // page, or with the tracker the donor vehicles (the page in view goes
    // at once: they come off the GUI thread).
    static void go_home(page_context ctx);
    // A home tile was chosen (an empty label: "My Vehicles").
    static void on_vehicle_type(page_context ctx, const tile_pick* pick);
    // Searches the MPN typed in the box; nothing when it is empty. The lookups
    // run off the GUI thread; the parts page follows once they found a part
    // (a failure, or no part for the number, is shown and the page stays).
    void on_mpn_search();

    wxTextCtrl* search_box() const { return text; }

private:
    const page_context ctx;
    wxTextCtrl* text = nullptr;
};
