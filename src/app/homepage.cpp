// The home page (the vehicle-type tiles, "My Vehicles" and the MPN search)
// and the Home tool.
#include "app/mainframe.h"

#include "app/framerequest.h"
#include "app/mpnsearch.h"
#include "app/startup.h"
#include "app/vehicletypes.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/textutil.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>
#include <set>
#include <stdexcept>

void mainframe::show_vehicle_types()
{
    std::set<wxString> names;
    for (const auto& name : home_tile_names())
        names.insert(wxString::FromUTF8(name));
    std::vector<tile> tiles;
    for (const auto& name : names) {
        tile t;
        t.label = name;
        if (const int id = home_tile_picture(name))
            t.picture = load_png(id);
        tiles.push_back(std::move(t));
    }
    wxWindow* page = make_tile_panel(std::move(tiles), "My Vehicles", true, &mainframe::on_vehicle_type, nullptr);
    wxSizer* grid = page->GetSizer();

    // The MPN search row above the tiles.
    auto* text = new wxTextCtrl(page, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS,
                                wxDefaultValidator, "text");
    text->SetHint("Enter MPN");
    auto* button = new wxButton(page, wxID_ANY, "Search", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
    // GTK hides the hint while the box has the focus, which it has from the
    // start: a caption says what the box is for.
    auto* caption = new wxStaticText(page, wxID_ANY, "MPN:", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    caption->SetForegroundColour(*wxWHITE);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(caption, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
    row->Add(text, 1, wxEXPAND);
    row->Add(button, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND);
    column->Add(grid, 1, wxEXPAND);
    page->SetSizer(column, false);   // the grid lives on inside the column
    page->Layout();
    text->SetFocus();
    page_built(page, page_kind::home);

    // The search replaces this page, so it runs after the key or click that
    // asked for it has been handled.
    text->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN)
            CallAfter(&mainframe::on_mpn_search);
        else
            event.Skip();
    });
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CallAfter(&mainframe::on_mpn_search); });
}

void mainframe::on_vehicle_type(const tile_pick* pick)
{
    const wxString label = pick ? pick->label : wxString();
    session.part_group = label;
    session.vehicle_type = label;
    // A vehicle road leaves an earlier MPN search behind.
    session.specifics.erase("Manufacturer Part Number");
    if (label.empty()) {
        show_type_picker();
    } else if (home_type_without_vehicle(label)) {
        show_parts();
    } else {
        show_database_years();
    }
}

void mainframe::on_mpn_search()
{
    wxWindow* page = page_in_view();
    auto* box = page ? dynamic_cast<wxTextCtrl*>(page->FindWindow("text")) : nullptr;
    if (!box)
        return;
    const wxString mpn = box->GetValue();
    if (mpn.empty())
        return;
    // The lookups run off the GUI thread; the road changes only once they
    // succeeded.
    struct found {
        wxString vehicle;
        std::set<wxString> parts;
    };
    run_off_gui_thread<found>(
        get_guard(),
        [mpn] {
            found f;
            f.vehicle = mpn_reply_vehicle(fetch_mpn_part(mpn));
            f.parts = mpn_part_names(mpn);
            return f;
        },
        [mpn](mainframe& frame, found& f) {
            wxCriticalSectionLocker lock(frame.frame_lock);
            listing_session& session = frame.session;
            const listing_session before = session;
            session.vehicle_type = f.vehicle;
            if (!f.vehicle.empty())
                session.part_group = f.vehicle;
            session.specifics["Manufacturer Part Number"] = mpn;
            try {
                frame.show_parts_page(f.parts);
            } catch (...) {
                session = before;
                throw;
            }
        });
}

void mainframe::on_home(wxCommandEvent&)
{
    wxCriticalSectionLocker lock(frame_lock);
    set_current_model(model());
    session.chosen_part.reset();
    variation_titles.Clear();
    session.specifics.clear();
    SetTitle(wxString::FromUTF8(programname));
    if (!setting::enable_rideroster.on()) {
        show_vehicle_types();
        return;
    }
    // Home has forgotten the vehicle the page in view was for; the donor
    // vehicles come off the GUI thread.
    delete_page_in_view();
    with_recent([](mainframe& frame, const std::set<wxString>& names) {
        frame.show_tiles(names, "Add New...", true, &mainframe::on_recent_vehicle, &mainframe::on_recent_menu);
    });
}
