/*
 * Builds tile pages from tiles or names. Free-function handlers are wrapped so that each one gets
 * a context made when the tile is chosen. The constructor orders the tiles by label and pads the
 * last row with add tiles. It scales the font by the tile count and wires each tilewindow to the
 * click and menu handlers. Picture files are decoded afterwards off the GUI thread.
 */
#include "app/tilepage.h"

#include "controls/tilelayout.h"
#include "app/tilepictures.h"
#include "app/wizardsteps.h"
#include "controls/tilewindow.h"
#include "platform/contextmenu.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/sizer.h>

std::vector<tile> named_tiles(const std::set<wxString>& names)
{
    std::vector<tile> tiles;
    tiles.reserve(names.size());
    for (const auto& name : names)
        tiles.push_back({wxBitmap(), std::nullopt, name, existing_tile_picture(name)});
    return tiles;
}

tilepage::tile_handler page_handler(const page_context& ctx, void (*handler)(page_context ctx, const tile_pick* pick))
{
    // The lambda captures the address of ctx.pages rather than ctx, so the context is rebuilt at
    // click time, and that pages object must outlive the handler.
    return [pages = &ctx.pages, handler](const tile_pick* pick) { handler(pages->context(), pick); };
}

tilepage::tile_handler page_handler(const page_context& ctx,
                                    void (*handler)(const page_context& ctx, const tile_pick* pick))
{
    return [pages = &ctx.pages, handler](const tile_pick* pick) { handler(pages->context(), pick); };
}

back_step tilepage::back_from(const listing_session& current) const
{
    return back_step_for(wizard_view_of(current));
}

void tilepage::next(const page_context& current)
{
    next_not_own(current, wizard_view_of(current.session));
}

tilepage::tilepage(wxWindow* frame, std::vector<tile> tiles, const char* add_label, bool ascending,
                   tile_handler click, tile_handler menu)
    : wxPanel(frame, 1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    SetBackgroundColour(*wxBLACK);
    const int columns = tile_columns(tiles.size());
    auto* grid = new wxGridSizer(columns, 2, 2);

    std::vector<wxString> labels;
    labels.reserve(tiles.size());
    for (const auto& t : tiles)
        labels.push_back(t.label);
    std::vector<tile> ordered;
    ordered.reserve(tiles.size() + columns);
    for (std::size_t i : tile_order(labels, ascending))
        ordered.push_back(std::move(tiles[i]));
    // The appended tiles are default tiles with an empty label, no picture, no data and no file,
    // so they become add tiles showing add_text.
    ordered.resize(ordered.size() + add_tile_count(ordered.size(), columns, add_label != nullptr));

    const wxString add_text = add_label ? wxString::FromUTF8(add_label) : wxString();
    wxFont font = wxButton::GetClassDefaultAttributes().font;
    font.SetPointSize(scaled_point_size(font.GetPointSize(), tile_font_steps(ordered.size())));
    for (const auto& t : ordered) {
        auto* w = new tilewindow(this, t.label.empty() ? add_text : t.label, t.picture, "button", font);
        if (!t.picture_file.empty())
            show_tile_picture(w, t.picture_file);
        // Each lambda owns its own pick, so the pointer handed over stays valid for the handler's
        // call. Add tiles hand over an empty label and no data.
        const tile_pick pick{t.label, t.data};
        w->on_activate([pick, click] { click(&pick); });
        if (!t.label.empty() && menu) {
            w->on_menu([pick, menu] { menu(&pick); });
            platform::bind_menu_keys(w);
        }
        grid->Add(w, 1, wxEXPAND);
    }
    SetSizer(grid);
    tile_grid = grid;
    SetFocus();   // the first tile takes it
}
