#include "app/homepage.h"

#include "app/databasepage.h"
#include "app/donorvehiclespage.h"
#include "app/modellistpage.h"
#include "app/mpnsearch.h"
#include "app/sellerwork.h"
#include "app/vehicletypes.h"
#include "core/model.h"
#include "core/resources.h"
#include "core/settings.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <set>
#include <utility>
#include <vector>

std::vector<home_tile_art> decode_home_tiles()
{
    std::set<wxString> names;
    for (const auto& name : home_tile_names())
        names.insert(wxString::FromUTF8(name));
    std::vector<home_tile_art> tiles;
    for (const auto& name : names) {
        home_tile_art t;
        t.label = name;
        if (const int id = home_tile_picture(name))
            t.picture = load_png_image(id);
        tiles.push_back(std::move(t));
    }
    return tiles;
}

namespace {

std::vector<tile> vehicle_type_tiles(const std::vector<home_tile_art>& decoded)
{
    std::vector<tile> tiles;
    for (const auto& art : decoded) {
        tile t;
        t.label = art.label;
        if (art.picture.IsOk())
            t.picture = wxBitmap(art.picture);
        tiles.push_back(std::move(t));
    }
    return tiles;
}

}

homepage::homepage(const page_context& ctx, std::vector<tile> tiles)
    : tilepage(&ctx.frame, std::move(tiles), "My Vehicles", true, page_handler(ctx, on_vehicle_type), {}),
      ctx(ctx)
{
    // The MPN search row above the tiles.
    text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, wxDefaultValidator,
                          "text");
    text->SetHint("Enter MPN");
    auto* button =
        new wxButton(this, wxID_ANY, "Search", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    // GTK hides the hint while the box has the focus, which it has from the
    // start: a caption says what the box is for.
    auto* caption = new wxStaticText(this, wxID_ANY, "MPN:", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    caption->SetForegroundColour(*wxWHITE);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(caption, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
    row->Add(text, 1, wxEXPAND);
    row->Add(button, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND);
    column->Add(grid(), 1, wxEXPAND);
    SetSizer(column, false);   // the grid lives on inside the column
    Layout();
    text->SetFocus();

    // The search replaces this page, so it runs after the key or click that
    // asked for it has been handled.
    text->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN)
            CallAfter(&homepage::on_mpn_search);
        else
            event.Skip();
    });
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CallAfter(&homepage::on_mpn_search); });
}

void homepage::show_vehicle_types(const page_context& ctx)
{
    show_vehicle_types(ctx, decode_home_tiles());
}

void homepage::show_vehicle_types(const page_context& ctx, std::vector<home_tile_art> decoded)
{
    ctx.go_on(page_kind::home, [decoded = std::move(decoded)](const page_context& c) {
        return new homepage(c, vehicle_type_tiles(decoded));
    });
}

void homepage::on_vehicle_type(page_context ctx, const tile_pick* pick)
{
    const wxString label = pick ? pick->label : wxString();
    listing_session& session = ctx.session;
    session.part_group = label;
    session.vehicle_type = label;
    // A vehicle road leaves an earlier MPN search behind.
    session.specifics.erase("Manufacturer Part Number");
    if (label.empty()) {
        model_list_page::show_type_picker(ctx);
    } else if (home_type_without_vehicle(label)) {
        ctx.go_on_to_parts();
    } else {
        database_page::show_database_years(ctx);
    }
}

void homepage::on_mpn_search()
{
    const wxString mpn = text->GetValue();
    if (mpn.empty())
        return;
    // The lookups run off the GUI thread; the road changes only once they
    // succeeded, on the home page of this session in view then (also when it
    // was rebuilt meanwhile); the work belongs to the window.
    struct found {
        wxString vehicle;
        std::set<wxString> parts;
    };
    auto work = seller_work::begin(ctx, page_kind::home, "The parts of the part number \"" + mpn + "\" were not shown");
    platform::run_off_gui_thread<found>(
        &ctx.frame,
        [mpn] {
            found f;
            f.vehicle = mpn_reply_vehicle(fetch_mpn_part(mpn));
            f.parts = mpn_part_names(mpn);
            return f;
        },
        [work, ctx = ctx, mpn](found& f) {
            if (f.parts.empty()) {
                // Nothing to list for it: said whatever page is in view; the
                // search box stays for another try.
                work->end();
                platform::message_box("No part found for " + mpn + ".", "Message", wxOK | wxCENTRE, &ctx.frame);
                return;
            }
            if (!work->stands_now())
                return;
            listing_session chosen = ctx.session;
            chosen.vehicle_type = f.vehicle;
            if (!f.vehicle.empty())
                chosen.part_group = f.vehicle;
            chosen.specifics["Manufacturer Part Number"] = mpn;
            ctx.pages.show_parts(std::move(chosen), f.parts);
        },
        seller_work::ends_on_failure(work), {.busy_cursor = true});
}

void homepage::go_home(page_context home)
{
    listing_session& next = home.session;
    next.set_current_model(model());
    next.chosen_part.reset();
    next.variation_titles.Clear();
    next.specifics.clear();
    next.pictures.clear();
    next.picture_sources.clear();
    home.reset_title();
    if (!setting::enable_rideroster.on()) {
        show_vehicle_types(home);
        return;
    }
    // Home has forgotten the vehicle the page in view was for: that page
    // goes now, and the donor vehicles come off the GUI thread.
    home.go_on(page_kind::none, [](const page_context&) { return built_page{}; });
    donor_vehicles_page::show_recent(home);
}
