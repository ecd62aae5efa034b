#pragma once
// A tile page of the vehicle navigation: a black panel in the main window
// with a grid of painted tiles (tilewindow). The tiles stand in label order,
// then, when an add label is given, the add tiles that complete the last row
// (each shows the add label and hands over an empty label). A chosen tile
// goes to the page's click handler; a named tile's context menu, when the
// page has a menu handler, to that one. Both run from the event loop after
// the tile's own event, so they may replace the page.
//
// The pages of the roads and the home page are tile pages of their own
// classes; make_tile_panel and show_tiles build one of them in place of the
// page in view. GUI thread only.
#include "app/pagecontext.h"
#include "app/tile.h"
#include "app/wizardpage.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <functional>
#include <set>
#include <vector>

class wxSizer;

// One tile per name, with the name's tile picture (tilepictures.h) when it has one.
std::vector<tile> named_tiles(const std::set<wxString>& names);

class tilepage : public wxPanel, public wizard_page {
public:
    // A tile handler gets the chosen tile, or null when called without one.
    using tile_handler = std::function<void(const tile_pick* pick)>;

    // The page as a child of `frame`, its first tile focused. `menu` may be
    // empty: no context menus.
    tilepage(wxWindow* frame, std::vector<tile> tiles, const char* add_label, bool ascending, tile_handler click,
             tile_handler menu);

    // The grid sizer of the tiles.
    wxSizer* grid() const { return tile_grid; }
    // Back from a tile page (the home page too): where the vehicle chosen so
    // far leads, one level up the road it came by.
    back_step back_from(const listing_session& current) const override;
    // Next from a tile page: what is not chosen yet, or the makes of every
    // vehicle type when no make is.
    void next(const page_context& current) override;

    // Builds a page of class Page (a tile page taking tilepage's arguments)
    // in place of the page in view, as a page of `kind`, handing the
    // context's session on; inside a nested loop it comes only once the
    // loops have ended (mainframe's gate).
    template <class Page = tilepage>
    static void make_tile_panel(const page_context& ctx, std::vector<tile> tiles, const char* add_label,
                                bool ascending, tile_handler click, tile_handler menu = {},
                                page_kind kind = page_kind::tiles)
    {
        // The build owns copies: the switch may come later, once the loops
        // open now have ended.
        ctx.go_on(kind, [tiles = std::move(tiles), add_label, ascending, click = std::move(click),
                         menu = std::move(menu)](const page_context& next) {
            return new Page(&next.frame, tiles, add_label, ascending, click, menu);
        });
    }
    // The same with one tile per name (named_tiles).
    template <class Page = tilepage>
    static void show_tiles(const page_context& ctx, const std::set<wxString>& names, const char* add_label,
                           bool ascending, tile_handler click, tile_handler menu = {})
    {
        make_tile_panel<Page>(ctx, named_tiles(names), add_label, ascending, std::move(click), std::move(menu));
    }

private:
    wxSizer* tile_grid = nullptr;
};

// A tile handler that runs handler(context, pick) with a context holding a
// copy of the session current when the tile is chosen.
tilepage::tile_handler page_handler(const page_context& ctx, void (*handler)(page_context ctx, const tile_pick* pick));
tilepage::tile_handler page_handler(const page_context& ctx,
                                    void (*handler)(const page_context& ctx, const tile_pick* pick));
