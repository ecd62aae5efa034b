#include "app/donorvehiclespage.h"

#include "app/donorpanel.h"
#include "app/modellistpage.h"
#include "app/recentbikes.h"
#include "core/modelstore.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "platform/contextmenu.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <optional>
#include <stdexcept>

namespace {

void message(wxWindow* parent, const wxString& text)
{
    platform::message_box(text, "Message", wxOK | wxCENTRE, parent);
}

}

nlohmann::json donor_vehicles_page::fetch_recent()
{
    AuthorizedRequest request("/recent.json", true);
    expect_json(request);
    request.not_done = "the recent donor vehicles were not loaded";
    return nlohmann::json::parse(request.send());
}

donor_vehicles_page::donor_vehicles_page(const page_context& ctx, const std::set<wxString>& names)
    : tilepage(&ctx.frame, named_tiles(names), "Add New...", true,
               [this](const tile_pick* pick) { on_recent_vehicle(pick); },
               [this](const tile_pick* pick) { on_recent_menu(pick); }),
      ctx(ctx)
{
}

std::map<std::string, recentbike>& donor_vehicles_page::recent_vehicles()
{
    static std::map<std::string, recentbike> records;
    return records;
}

void donor_vehicles_page::show_recent(const page_context& ctx)
{
    with_recent(ctx, [ctx](const std::set<wxString>& names) {
        ctx.go_on(page_kind::tiles, [names](const page_context& next) { return new donor_vehicles_page(next, names); });
    });
}

std::set<wxString> donor_vehicles_page::take_recent(const nlohmann::json& reply)
{
    const wxArrayString hidden = split_ignore_list(setting::ignore_recent.get());
    return apply_recent_reply(reply, hidden, recent_vehicles());
}

void donor_vehicles_page::with_recent(const page_context& ctx, std::function<void(const std::set<wxString>&)> then)
{
    // The records come for the main window, whatever page is in view then.
    // An outage was told where it was found: its box is answered unseen.
    platform::run_off_gui_thread<nlohmann::json>(
        &ctx.frame, [] { return fetch_recent(); },
        [ctx, then = std::move(then)](nlohmann::json& reply) {
            try {
                then(take_recent(reply));
            } catch (const std::exception& e) {
                message(&ctx.frame, from_utf8(e.what()));
            }
        },
        [ctx](const std::string& failure) { message(&ctx.frame, from_utf8(failure)); },
        {.busy_cursor = true});
}

void donor_vehicles_page::reopen_record(const page_context& ctx, const wxString& name)
{
    with_recent(ctx, [ctx, name](const std::set<wxString>&) {
        show_tracker_record(ctx, name, &recent_vehicles()[to_utf8(name)]);
    });
}

void donor_vehicles_page::on_recent_vehicle(const tile_pick* pick)
{
    page_context c = ctx.pages.context();
    const wxString label = pick ? pick->label : wxString();
    if (label.empty()) {
        model_list_page::refresh_navigation(c);
        return;
    }
    // The donor page may outlive the setting (changed in Settings meanwhile):
    // without the tracker there is no panel to fill.
    if (!setting::enable_rideroster.on()) {
        message(&c.frame, "RideRoster is switched off, so donor vehicles cannot be opened. Press Home to choose a "
                          "vehicle.");
        return;
    }
    auto it = recent_vehicles().find(to_utf8(label));
    if (it == recent_vehicles().end())
        return;
    const recentbike record = it->second;
    model_list_page::with_models(c, [c, label, record](const std::vector<model>& models) mutable {
        const model* found = find_recent_model(models, record);
        if (!found) {
            message(&c.frame, "Model " + record.vehicle.make + " " + wxString::FromUTF8(record.vehicle.models_text()) +
                                  " " + record.vehicle.years_text() + " not found. Possibly it was deleted.");
            return;
        }
        c.session.set_current_model(*found);
        // The record matched the model's first line: that is the line chosen.
        c.session.range = 0;
        show_tracker_record(c, label, &record);
    });
}

void donor_vehicles_page::on_recent_menu(const tile_pick* pick)
{
    if (!pick || pick->label.empty())
        return;
    const tile_pick chosen = *pick;
    // Both entries act on this page: none once it went with the menu open.
    const int answer = platform::popup_choice(this, {"&Edit", "&Delete"});
    if (answer == 0)
        on_recent_vehicle(&chosen);
    else if (answer == 1)
        on_ignore_recent(ctx.pages.context(), chosen.label);
}

void donor_vehicles_page::on_ignore_recent(const page_context& ctx, const wxString& label)
{
    setting::ignore_recent.set(add_ignored_name(setting::ignore_recent.get(), label));
    ctx.pages.go_home();
}

void donor_vehicles_page::show_tracker_record(const page_context& ctx, const wxString& name,
                                              const recentbike* record)
{
    // The panel may come only once open loops have ended, after the record
    // (perhaps the caller's own copy) is gone: it goes along as a copy.
    std::optional<recentbike> kept;
    if (record)
        kept = *record;
    model_list_page::show_year_page(ctx, [name, kept](donor_panel& panel) {
        panel.show_record(name, kept ? &*kept : nullptr);
    });
}
