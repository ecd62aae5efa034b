// The donor vehicles of the tracker ("Enable RideRoster"): the recent records
// from the maker's server, opening, hiding and starting one, and the
// donor-vehicle panel.
#include "app/donorpanel.h"
#include "app/framerequest.h"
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

#include <optional>
#include <stdexcept>

namespace {

// Every message here uses the caption "Message", centred over parent, with only an OK button.
void message(wxWindow* parent, const wxString& text)
{
    wxMessageBox(text, "Message", wxOK | wxCENTRE, parent);
}

}

// Blocks on the calling thread; a failed send or a reply that is not JSON throws to the caller.
nlohmann::json fetch_recent_reply()
{
    AuthorizedRequest request("/recent.json", true);
    return nlohmann::json::parse(request.send());
}

// Fetches and reads in one step on the calling thread.
std::set<wxString> mainframe::load_recent()
{
    return take_recent(fetch_recent_reply());
}

std::set<wxString> mainframe::take_recent(const nlohmann::json& reply)
{
    // The hidden names come from the ignore_recent setting and go with the reply into
    // apply_recent_reply, which fills recent_vehicles and returns the names to show.
    const wxArrayString hidden = split_ignore_list(setting::ignore_recent.get());
    return apply_recent_reply(reply, hidden, recent_vehicles);
}

void mainframe::with_recent(std::function<void(mainframe&, const std::set<wxString>&)> then)
{
    // The worker catches its own exceptions, so this carries either the reply or the failure text;
    // an empty failure means success.
    struct fetched {
        nlohmann::json reply;
        std::string failure;
    };
    // The guard makes the completion run only while the frame is alive.
    run_off_gui_thread<fetched>(
        get_guard(),
        [] {
            fetched f;
            try {
                f.reply = fetch_recent_reply();
            } catch (const std::exception& e) {
                f.failure = e.what();
            }
            return f;
        },
        [then = std::move(then)](mainframe& frame, fetched& f) {
            std::optional<std::string> failure;
            {
                // frame_lock is held while take_recent rewrites recent_vehicles and while then
                // runs.
                wxCriticalSectionLocker lock(frame.frame_lock);
                try {
                    // Rethrowing the worker's failure sends fetch errors through the same catch as
                    // errors from take_recent or then.
                    if (!f.failure.empty())
                        throw std::runtime_error(f.failure);
                    then(frame, frame.take_recent(f.reply));
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            }
            // Told after the lock is given back: completions need not wait
            // for the user.
            if (failure)
                wxMessageBox(from_utf8(*failure), "Message", wxOK | wxCENTRE, &frame);
        });
}

void mainframe::on_recent_vehicle(const tile_pick* pick)
{
    // A null pick counts as the unlabelled add tile and only refreshes navigation.
    const wxString label = pick ? pick->label : wxString();
    if (label.empty()) {
        refresh_navigation();
        return;
    }
    // The donor page may outlive the setting (changed in Settings meanwhile):
    // without the tracker there is no panel to fill.
    if (!setting::enable_rideroster.on()) {
        message(this, "RideRoster is switched off, so donor vehicles cannot be opened. Press Home to choose a "
                      "vehicle.");
        return;
    }
    // Records are keyed by the UTF-8 form of the label; an unknown label does nothing.
    auto it = recent_vehicles.find(to_utf8(label));
    if (it == recent_vehicles.end())
        return;
    const recentbike& record = it->second;
    const auto models = get_models();
    // found points into models and is used only while models is in scope.
    const model* found = find_recent_model(models, record);
    if (!found) {
        message(this, "Model " + record.vehicle.make + " " + wxString::FromUTF8(record.vehicle.models_text()) + " " +
                          record.vehicle.years_text() + " not found. Possibly it was deleted.");
        return;
    }
    set_current_model(*found);
    // The record matched the model's first line: that is the line chosen.
    session.range = 0;
    show_tracker_record(label, &record);
}

// Tiles without a label have no menu.
void mainframe::on_recent_menu(const tile_pick* pick)
{
    if (!pick || pick->label.empty())
        return;
    const tile_pick chosen = *pick;
    wxMenu menu;
    const int edit = menu.Append(wxID_ANY, "&Edit")->GetId();
    const int hide = menu.Append(wxID_ANY, "&Delete")->GetId();
    // The ids come from wxID_ANY and are compared with the returned selection; a dismissed menu
    // matches neither branch.
    const int answer = GetPopupMenuSelectionFromUser(menu);
    if (answer == edit)
        on_recent_vehicle(&chosen);
    else if (answer == hide)
        on_ignore_recent(chosen.label);
}

void mainframe::on_ignore_recent(const wxString& label)
{
    // The label is appended to the stored ignore list, and Home is then raised through the same
    // handler the Home tool uses.
    setting::ignore_recent.set(add_ignored_name(setting::ignore_recent.get(), label));
    wxCommandEvent home(wxEVT_TOOL, wxID_HOME);
    on_home(home);
}

void mainframe::show_tracker_record(const wxString& name, const recentbike* record)
{
    // The record is filled in only when the page now in view is the donor panel; that kind check
    // is what makes the static_cast valid.
    show_year_page();
    if (kind() == page_kind::donor_panel)
        static_cast<donor_panel*>(page_in_view())->show_record(name, record);
}

donor_panel::donor_panel(wxWindow* frame)
    : wxPanel(frame, 1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    wxTextCtrl** boxes[] = {&name, &price, &year, &speedo, &title_mileage, &video};
    const char* labels[] = {"Name of Bike:",   "Purchase Price:", "Year:",
                            "Speedo Mileage:", "Title Mileage:",  "Video:"};
    for (int i = 0; i < 6; ++i) {
        auto* label = new wxStaticText(this, wxID_ANY, labels[i], wxDefaultPosition, wxDefaultSize, 0, "staticText");
        auto* box = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
        grid->Add(box, 1, wxEXPAND | wxALL, 6);
        *boxes[i] = box;
    }
    SetSizer(grid, true);
    name->SetFocus();
}

void donor_panel::show_record(const wxString& label, const recentbike* record)
{
    const recentbike empty;
    const recentbike& r = record ? *record : empty;
    name->SetValue(label);
    title_mileage->SetValue(wxString::Format("%u", unsigned(r.title_mileage)));
    year->SetValue(wxString::Format("%u", unsigned(r.year)));
    video->SetValue(from_utf8(r.video_url));
    speedo->SetValue(wxString::Format("%u", unsigned(r.speedo_mileage)));
    // Here the price is written as a plain unsigned integer.
    price->SetValue(wxString::Format("%u", unsigned(r.purchase_price)));
}

// Returns the boxes' raw text; nothing is parsed or checked.
donor_fields donor_panel::fields() const
{
    donor_fields f;
    f.name = name->GetValue();
    f.price = price->GetValue();
    f.year = year->GetValue();
    f.speedo = speedo->GetValue();
    f.title_mileage = title_mileage->GetValue();
    f.video = video->GetValue();
    return f;
}
