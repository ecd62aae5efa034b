#pragma once
// The cell of the seller's work matrices: a piece of the seller's work a
// page starts, its outcome held, meets a hazard (the page rebuilt or
// replaced, Home and Back, the window closed, the end on a signal); its
// outcome then reaches the seller's page, or one line says what was not
// done. With the window, the catalogue and the editors as the rows use them.
#include "app/conditionspagetest.h"
#include "app/databasepage.h"
#include "app/donorpanel.h"
#include "app/donorpaneltest.h"
#include "app/homepage.h"
#include "app/pageworktest.h"
#include "app/maketilemenu.h"
#include "app/mainframe.h"
#include "app/modellistpage.h"
#include "app/modelmenu.h"
#include "app/modelroad.h"
#include "app/openframe.h"
#include "app/partfilter.h"
#include "app/partsmenu.h"
#include "app/partspage.h"
#include "app/programend.h"
#include "app/relistcommand.h"
#include "app/sellerwork.h"
#include "app/taglistmenu.h"
#include "app/tile.h"
#include "app/windowenv.h"
#include "app/wizarddialogs.h"
#include "app/workerrequests.h"
#include "controls/checklist.h"
#include "controls/icongrid.h"
#include "core/cataloguereset.h"
#include "core/cataloguestores.h"
#include "core/modelstore.h"
#include "core/money.h"
#include "core/partstore.h"
#include "core/peerchanges.h"
#include "core/runninguploads.h"
#include "core/savequeues.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/vehicles.h"
#include "editors/backup.h"
#include "editors/customize.h"
#include "editors/dialogdriver.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "ebay/accesstoken.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/listingpageservices.h"
#include "listing/researchpanel.h"
#include "listing/shippingsection.h"
#include "platform/background.h"
#include "platform/contextmenu.h"
#include "platform/guithread.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "support/pageseen.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace seller_work_test {

using page_work::choose_vehicle_and_part;
using page_work::conditions_ready;
using page_work::held_listing_page;
using page_work::held_next;
using page_work::hold_outcome;
using page_work::menu_command;
using testing_support::pump_events;
using testing_support::wait_until;

// The notices of the program's last word, as they come.
struct work_env : page_work::gate_env {
    work_env()
    {
        // What an earlier test left for the end is not this test's.
        write_down_open_work();
    }
    ~work_env() { write_down_open_work(); }
    // Whether a notice after the first `from` says `text`.
    bool told_since(std::size_t from, const wxString& text) const
    {
        const std::vector<std::string> all = notices.texts();
        return from <= all.size() && std::find(all.begin() + from, all.end(), text.utf8_string()) != all.end();
    }
};

using work_frame = page_work::gate_frame;

// The donor-vehicle panel of the window's current session, in place of the
// page in view.
inline void donor_panel_in_view(mainframe& frame)
{
    frame.go_on(frame.current_session(), page_kind::donor_panel,
                [](const page_context& next) { return new donor_panel(next); });
}

// The home page of the window's current session, in view.
inline void home_in_view(mainframe& frame)
{
    homepage::show_vehicle_types(frame.context());
    ASSERT_TRUE(wait_until([&] { return dynamic_cast<homepage*>(frame.page_in_view()) != nullptr; }));
}

// The parts page of the chosen part's vehicle.
inline partspage* parts_ready(mainframe& frame)
{
    choose_vehicle_and_part(frame);
    frame.show_parts();
    wait_until([&] { return dynamic_cast<partspage*>(frame.page_in_view()) != nullptr; });
    return dynamic_cast<partspage*>(frame.page_in_view());
}

// A template of the catalogue: its identity, title and first group.
struct catalogue_part {
    std::uint32_t hash = 0;
    wxString title;
    wxString group;
};

inline catalogue_part first_plain_part()
{
    parts_ref parts = get_parts(false);
    for (const part& p : *parts)
        if (p.variations.empty() && !p.group.empty() && !p.hidden)
            return {p.hash(), p.title, p.group.BeforeFirst(',')};
    return {};
}

inline bool catalogue_has(const std::function<bool(const part&)>& match)
{
    parts_ref parts = get_parts(false);
    return std::any_of(parts->begin(), parts->end(), match);
}

// The Show filter's dialog answered OK with one group unticked.
struct show_filter_without : wxModalDialogHook {
    wxString group;
    explicit show_filter_without(wxString g) : group(std::move(g)) { Register(); }
    ~show_filter_without() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* filter = dynamic_cast<customize*>(dialog);
        if (!filter)
            return wxID_NONE;
        filter->groups[group] = false;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// The template editor answered as the seller answers it: a stock location
// typed, then OK, once the editor is up; the outcome of what follows OK is
// held.
struct editor_sets_location : wxModalDialogHook {
    wxString location;
    // A reset of the catalogue as OK is pressed: the templates are
    // downloaded again before the edit is saved.
    bool reset_first = false;
    explicit editor_sets_location(wxString l, bool reset = false) : location(std::move(l)), reset_first(reset)
    {
        Register();
    }
    ~editor_sets_location() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* editor = dynamic_cast<editpartdlg*>(dialog);
        if (!editor)
            return wxID_NONE;
        editor->CallAfter([editor, location = location] {
            editor->stock_location_box->ChangeValue(location);
            // The editor's own loads (its picture, the category's aspects)
            // end first: only what follows OK is held.
            ASSERT_TRUE(testing_support::wait_for_background_outcomes());
            platform::hold_outcomes_for_tests();
            testing_support::press(*editor, wxID_OK);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        // OK was taken: the reset comes before what follows it.
        if (reset_first && dynamic_cast<editpartdlg*>(dialog)) {
            reset_parts_for_tests();
            reset_database();
        }
    }
};

// Whether the template of `hash` has the stock location and what follows the
// editor's OK has ended (the editor it closes is gone).
inline bool template_edit_done(std::uint32_t hash, const wxString& location)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<editpartdlg*>(window))
            return false;
    return catalogue_has([&](const part& p) { return p.hash() == hash && p.stock_location == location; });
}

// A stock location no earlier cell set.
inline wxString next_stock_location()
{
    static int count = 0;
    return wxString::Format("Shelf %d", ++count);
}

// The hazards met while the work is under way.
enum class hazard { rebuilt, replaced, home_back, closed, signal };

inline const char* hazard_name(hazard h)
{
    switch (h) {
    case hazard::rebuilt:
        return "the page rebuilt in place";
    case hazard::replaced:
        return "the page replaced by an upload's \"Edit model\"";
    case hazard::home_back:
        return "Home, then Back";
    case hazard::closed:
        return "the window closed";
    case hazard::signal:
        return "the end on a signal";
    }
    return "";
}

struct work_cell {
    work_env& env;
    work_frame open;
    mainframe& frame = *open.frame;
    catalogue_part chosen;
    wxString make;   // or the title of a model
    std::uint32_t model_hash = 0;
    wxString history_key;
    std::size_t copies_before = 0;
    explicit work_cell(work_env& e) : env(e)
    {
        // The templates come with a parts page: every page of a cell is
        // then built at once from them.
        choose_vehicle_and_part(frame);
        frame.show_parts();
        EXPECT_TRUE(wait_until([this] { return frame.kind() == page_kind::parts; }));
    }
};

// The list of the parts page with every group shown: it holds the templates
// whatever the session's group.
inline void every_group_list(work_cell& c, icon_grid*& list)
{
    partspage* page = parts_ready(c.frame);
    ASSERT_NE(page, nullptr);
    const testing_support::page_seen before(page);
    page->on_part_group(wxString());
    ASSERT_TRUE(wait_until([&] { return !before.in_view(c.frame) && c.frame.kind() == page_kind::parts; }));
    list = static_cast<partspage*>(c.frame.page_in_view())->list();
    ASSERT_NE(list, nullptr);
}

// The template "Riding Jacket" (one the editor's checks take) edited on the
// parts page: a new stock location (c.make) and OK, what follows OK held.
inline void edit_riding_jacket(work_cell& c, bool reset_first = false)
{
    icon_grid* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(every_group_list(c, list));
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row) == "Riding Jacket")
            list->Select(row);
    const std::vector<part> selected = selected_templates(list);
    ASSERT_EQ(selected.size(), 1u);
    c.chosen = {selected.front().hash(), selected.front().title, wxString()};
    c.make = next_stock_location();
    // The shipping services the editor's check reads.
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    const editor_sets_location ok(c.make, reset_first);
    run_parts_entry(c.frame.context(), list, parts_entry::edit);
    ASSERT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() == 1; }));
}

// The Show filter's OK with a group unticked, the templates downloaded
// first (a reset of the catalogue), what follows OK held; and whether the
// group's templates are no longer shown.
inline void show_filter_ok(work_cell& c)
{
    c.chosen = first_plain_part();
    ASSERT_FALSE(c.chosen.group.empty());
    reset_parts_for_tests();
    reset_database();
    show_filter_without ok(c.chosen.group);
    hold_outcome(0, [&] { menu_command(c.frame, "Tools", "Show"); });
}

inline bool show_filter_applied(work_cell& c)
{
    return catalogue_has([&](const part& p) {
        return p.title == c.chosen.title && (p.hidden || !has_group(p.group, c.chosen.group));
    });
}

// A group's "&Hide" on the parts page, the templates downloaded first (a
// reset of the catalogue), what follows held; and whether its template is
// hidden.
inline void hide_group(work_cell& c)
{
    partspage* page = parts_ready(c.frame);
    ASSERT_NE(page, nullptr);
    c.chosen = first_plain_part();
    ASSERT_FALSE(c.chosen.group.empty());
    reset_parts_for_tests();
    reset_database();
    hold_outcome(0, [&] { page->on_hide_group(c.chosen.group); });
}

inline bool group_hidden(work_cell& c)
{
    return catalogue_has([&](const part& p) { return p.hash() == c.chosen.hash && p.hidden; });
}

// One piece of the seller's work: started with its outcome held; what shows
// that its outcome reached the seller's page; the line that says what was
// not done when another page is in view then (empty: the work goes on
// whatever page is in view, as the copies of "&Duplicate" join the
// catalogue); what a close waits for, saying so (empty: the close does not
// wait, and the program's last word says what was not done).
struct work_row {
    const char* what;
    page_kind page;
    std::function<void(work_cell&)> start;
    std::function<bool(work_cell&)> reached;
    std::function<wxString(work_cell&)> not_done;
    std::function<wxString(work_cell&)> close_waits_for = [](work_cell&) { return wxString(); };
};

inline wxString status_of(const mainframe& frame)
{
    return frame.GetStatusBar()->GetStatusText();
}

// The main window on the listing page of the demo part, its Next held where
// asked (held_listing_page).
struct held_listing_window {
    std::shared_ptr<held_next> hold = std::make_shared<held_next>();
    work_frame open;
    mainframe& frame = *open.frame;
    listing_page* page = nullptr;

    explicit held_listing_window(bool in_lookups)
    {
        choose_vehicle_and_part(frame);
        page = held_listing_page(frame, hold, in_lookups);
    }
};

// The upload's "Edit model" request for a YZF-R6 of the make asked, sent
// from a worker thread and answered OK with the make changed to Yamaha;
// returns the worker's answer.
inline int upload_edits_model(const char* asked_make)
{
    worker_request_dialogs dialogs;
    dialogs.edit_model = [](mainframe&, model& m) {
        m.make = "Yamaha";
        return int(wxID_OK);
    };
    const worker_request_dialogs before = set_worker_request_dialogs(dialogs);
    model asked;
    asked.make = asked_make;
    asked.ranges.push_back({"YZF-R6", "", 2006, 2007});
    const int answer = testing_support::off_gui_thread([&] { return send_worker_request(edit_model_event, asked); });
    set_worker_request_dialogs(before);
    return answer;
}

// The hazard, met while the row's outcome is held.
inline void meet(work_cell& c, const work_row& row, hazard h)
{
    switch (h) {
    case hazard::rebuilt: {
        const testing_support::page_seen before(c.frame.page_in_view());
        if (row.page == page_kind::conditions)
            conditions_shown(c.frame)->rebuild(false);   // as a tag hidden or edited does
        else if (row.page == page_kind::tiles)
            model_list_page::refresh_navigation(c.frame.context());   // as a tile's picture set does
        else if (row.page == page_kind::home)
            homepage::show_vehicle_types(c.frame.context());   // as Back to the vehicle types does
        else if (row.page == page_kind::donor_panel)
            donor_panel_in_view(c.frame);   // as the year chosen again does
        else
            c.frame.show_parts();   // as "&Duplicate" or a refused save does
        ASSERT_TRUE(wait_until([&] { return !before.in_view(c.frame) && c.frame.kind() == row.page; }));
        break;
    }
    case hazard::replaced: {
        upload_edits_model("Yamaha");
        ASSERT_TRUE(wait_until([&] { return c.frame.current_session().vehicle.make == "Yamaha"; }));
        break;
    }
    case hazard::home_back:
        click_tool(c.frame, banner_tool::home);
        pump_events();
        click_tool(c.frame, banner_tool::back);
        pump_events();
        break;
    case hazard::closed:
        c.frame.Close();
        pump_events();
        break;
    case hazard::signal:
        c.frame.end_on_signal(std::chrono::seconds(5));
        break;
    }
}

// One cell: the row's work under the hazard. The outcome reaches the page
// that stands for the work now (the page of its kind and session, rebuilt or
// not), or the status line says in one line what was not done; a window that
// goes first leaves the sentence for the program's last word, unless the
// close waits for the work as for a change at the server.
inline void check_cell(work_env& env, const work_row& row, hazard h)
{
    SCOPED_TRACE(testing::Message() << row.what << ", " << hazard_name(h));
    write_down_open_work();
    const std::size_t told_before = env.notices.texts().size();
    work_cell c(env);
    row.start(c);
    if (testing::Test::HasFatalFailure())
        return;
    meet(c, row, h);
    const wxString not_done = row.not_done(c);
    const wxString waits_for = row.close_waits_for(c);
    const bool window_goes = h == hazard::closed || h == hazard::signal;
    if (window_goes && !waits_for.empty()) {
        // The close waits for the confirmed change, naming it; the
        // change is made, and then the window goes.
        pump_events();
        ASSERT_TRUE(c.open.window) << "the window went before the change reached the server";
        EXPECT_NE(status_of(c.frame).Find(waits_for), wxNOT_FOUND) << status_of(c.frame);
        platform::release_outcomes_for_tests();
        EXPECT_TRUE(wait_until([&] { return row.reached(c); }));
        EXPECT_TRUE(wait_until([&] { return !c.open.window; }));
        return;
    }
    if (window_goes) {
        ASSERT_TRUE(wait_until([&] { return !c.open.window; }));
        platform::release_outcomes_for_tests();
        ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
        pump_events();
        write_down_open_work();
        EXPECT_TRUE(env.told_since(told_before, not_done + ": Partwright ended first."))
            << testing::PrintToString(env.notices.texts());
        return;
    }
    platform::release_outcomes_for_tests();
    if (h == hazard::rebuilt || not_done.empty()) {
        EXPECT_TRUE(wait_until([&] { return row.reached(c); })) << status_of(c.frame);
        return;
    }
    EXPECT_TRUE(wait_until([&] { return status_of(c.frame) == not_done + ": another page came first."; }))
        << status_of(c.frame);
    EXPECT_FALSE(row.reached(c));
}

}  // namespace seller_work_test
