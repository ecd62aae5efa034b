// The donor vehicles of the tracker ("Enable RideRoster"): the recent records
// from the maker's server, opening, hiding and starting one, and the
// donor-vehicle panel.
#include "app/donorpanel.h"
#include "app/mainframe.h"

#include "app/recentbikes.h"
#include "core/modelstore.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

void message(wxWindow* parent, const wxString& text)
{
    wxMessageBox(text, "Message", wxOK | wxCENTRE, parent);
}

}

std::set<wxString> mainframe::load_recent()
{
    AuthorizedRequest request("/recent.json", true);
    const nlohmann::json reply = nlohmann::json::parse(request.send());
    const wxArrayString hidden = split_ignore_list(read_registry_string("Ignore Recent"));
    return apply_recent_reply(reply, hidden, recent_vehicles);
}

void mainframe::on_recent_vehicle(const tile_pick* pick)
{
    const wxString label = pick ? pick->label : wxString();
    if (label.empty()) {
        refresh_navigation();
        return;
    }
    // The donor page may outlive the setting (changed in Settings meanwhile):
    // without the tracker there is no panel to fill.
    if (read_registry_dword("Enable RideRoster", 0) == 0) {
        message(this, "RideRoster is switched off, so donor vehicles cannot be opened. Press Home to choose a "
                      "vehicle.");
        return;
    }
    auto it = recent_vehicles.find(to_utf8(label));
    if (it == recent_vehicles.end())
        return;
    const recentbike& record = it->second;
    const auto models = get_models();
    const model* found = find_recent_model(models, record);
    if (!found) {
        message(this, "Model " + record.vehicle.make + " " + wxString::FromUTF8(record.vehicle.models_text()) + " " +
                          record.vehicle.years_text() + " not found. Possibly it was deleted.");
        return;
    }
    set_current_model(*found);
    // The record matched the model's first line: that is the line chosen.
    current_range = 0;
    show_tracker_record(label, &record);
}

void mainframe::on_recent_menu(const tile_pick* pick)
{
    if (!pick || pick->label.empty())
        return;
    const tile_pick chosen = *pick;
    wxMenu menu;
    const int edit = menu.Append(wxID_ANY, "&Edit")->GetId();
    const int hide = menu.Append(wxID_ANY, "&Delete")->GetId();
    const int answer = GetPopupMenuSelectionFromUser(menu);
    if (answer == edit)
        on_recent_vehicle(&chosen);
    else if (answer == hide)
        on_ignore_recent(chosen.label);
}

void mainframe::on_ignore_recent(const wxString& label)
{
    write_registry_string(add_ignored_name(read_registry_string("Ignore Recent"), label), "Ignore Recent");
    wxCommandEvent home(wxEVT_TOOL, wxID_HOME);
    on_home(home);
}

void mainframe::show_tracker_record(const wxString& name, const recentbike* record)
{
    show_year_page();
    if (!tracker_title_mileage)
        return;
    const recentbike empty;
    const recentbike& r = record ? *record : empty;
    tracker_name->SetValue(name);
    tracker_title_mileage->SetValue(wxString::Format("%u", unsigned(r.title_mileage)));
    tracker_year->SetValue(wxString::Format("%u", unsigned(r.year)));
    tracker_video->SetValue(from_utf8(r.video_url));
    tracker_speedo->SetValue(wxString::Format("%u", unsigned(r.speedo_mileage)));
    tracker_price->SetValue(wxString::Format("%u", unsigned(r.purchase_price)));
}

void show_donor_panel(mainframe& frame)
{
    auto* panel = new wxPanel(&frame, 1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    wxTextCtrl** boxes[] = {&frame.tracker_name,   &frame.tracker_price,          &frame.tracker_year,
                            &frame.tracker_speedo, &frame.tracker_title_mileage, &frame.tracker_video};
    const char* labels[] = {"Name of Bike:",   "Purchase Price:", "Year:",
                            "Speedo Mileage:", "Title Mileage:",  "Video:"};
    for (int i = 0; i < 6; ++i) {
        auto* label = new wxStaticText(panel, wxID_ANY, labels[i], wxDefaultPosition, wxDefaultSize, 0, "staticText");
        auto* box = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
        grid->Add(box, 1, wxEXPAND | wxALL, 6);
        *boxes[i] = box;
    }
    panel->SetSizer(grid, true);
    // The boxes' pointers say whether the panel is in view: they go with it.
    panel->Bind(wxEVT_DESTROY, [&frame, panel](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == panel) {
            frame.tracker_name = frame.tracker_price = frame.tracker_year = nullptr;
            frame.tracker_speedo = frame.tracker_title_mileage = frame.tracker_video = nullptr;
        }
        event.Skip();
    });
    frame.tracker_name->SetFocus();
    frame.SendSizeEvent();
}
