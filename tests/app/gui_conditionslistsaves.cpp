// Changes of the conditions page's lists under a display, against the
// stand-in: each saved off the GUI thread, in order, and a refused one
// undone without touching what the seller ticked or added meanwhile.
#include "app/conditionspageenv.h"
#include "controls/checklist.h"
#include "app/mainframe.h"
#include "app/openframe.h"
#include "app/conditionspagetest.h"
#include "app/taglistmenu.h"
#include "platform/weblinks.h"
#include "core/cataloguereset.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/tagjson.h"
#include "core/taglists.h"
#include "editors/dialogdriver.h"
#include "editors/edittag.h"
#include "core/cataloguestores.h"
#include "platform/background.h"
#include "core/users.h"
#include "editors/fitment.h"
#include "listing/specificaspects.h"
#include "support/pageseen.h"
#include "support/gtkcriticals.h"
#include "support/guiprobe.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace conditions_page_test {

namespace {

// The rows of the list whose entry can be hidden or deleted, with that entry
// of their menu.
std::vector<std::pair<int, tag_entry>> changeable_rows(const checklist* list, const std::vector<tag>& stored)
{
    std::vector<std::pair<int, tag_entry>> out;
    for (unsigned n = 0; n < list->GetCount(); ++n) {
        if (list->is_header(n))
            continue;
        for (tag_entry e : tag_menu_entries(find_tag(stored, list->row_hash(n))))
            if (e == tag_entry::hide || e == tag_entry::remove) {
                out.emplace_back(int(n), e);
                break;
            }
    }
    return out;
}

}

// Hiding, showing or deleting an entry of the conditions list posts the list
// off the GUI thread: a stalled server leaves the window answering, and the
// page shows the list as the seller asked for it at once.
TEST(ConditionsPage, TheListMenuSavesOffTheGuiThread)
{
    conditions_env env;
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
    checklist* list = conditions_list_of(*frame.frame);
    ASSERT_NE(list, nullptr);
    const auto [row, entry] = changeable_rows(list, get_conditions()).front();
    const std::vector<std::string> before = rows_of(list);

    testing_support::stalled_server slow(env.standin.base_url());
    write_registry_string(wxString::FromUTF8(slow.base_url()), "Server URL");
    slow.hold("/conditions.json", "ok", "text/plain");
    auto* page = dynamic_cast<conditionspage*>(frame.frame->page_in_view());
    ASSERT_NE(page, nullptr);
    run_tag_entry(*page, list, "conditions", row, entry);
    testing_support::gui_thread_probe probe;
    ASSERT_TRUE(wait_until([&] { return slow.waiting() == 1; }));
    probe.watch_for(std::chrono::milliseconds(300));
    EXPECT_LT(probe.longest_gap(), testing_support::gui_thread_probe::answering_gap) << "the GUI thread waited for the server";
    EXPECT_TRUE(wait_until([&] {
        checklist* now = conditions_list_of(*frame.frame);
        return now && rows_of(now) != before;
    }));
    slow.release();
    platform::wait_for_background_work();
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// Two changes of the conditions list, the first save held by the server:
// the second is built on the first, both reach the server in order, and
// both are kept there and in the cache. When the server refuses the second,
// the first is kept, the seller is told, and the page shows the list as the
// server holds it.
TEST(ConditionsPage, TwoQuickChangesOfAListAreBothKept)
{
    for (const bool refuse_second : {false, true}) {
        conditions_env env;
        open_frame frame;
        ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
        const std::vector<tag> stored = get_conditions();
        const auto rows = changeable_rows(conditions_list_of(*frame.frame), stored);
        ASSERT_GE(rows.size(), 2u);
        const std::uint32_t first = conditions_list_of(*frame.frame)->row_hash(unsigned(rows[0].first));
        const std::uint32_t second = conditions_list_of(*frame.frame)->row_hash(unsigned(rows[1].first));
        std::vector<tag> expected = stored;
        auto change = [&](std::vector<tag>& list, std::uint32_t hash, tag_entry e) {
            if (e == tag_entry::remove)
                remove_tag(list, hash);
            else
                toggle_tag_hidden(list, hash);
        };

        // The first save is held by a server that then takes it.
        testing_support::stalled_server slow(env.standin.base_url());
        write_registry_string(wxString::FromUTF8(slow.base_url()), "Server URL");
        slow.hold("/conditions.json", "ok", "text/plain");
        auto* page = dynamic_cast<conditionspage*>(frame.frame->page_in_view());
        ASSERT_NE(page, nullptr);
        const std::vector<std::string> shown_before = rows_of(conditions_list_of(*frame.frame));
        run_tag_entry(*page, conditions_list_of(*frame.frame), "conditions", rows[0].first, rows[0].second);
        change(expected, first, rows[0].second);
        ASSERT_TRUE(wait_until([&] { return slow.waiting() == 1; }));
        // The page shows the first change at once; the second is made there.
        ASSERT_TRUE(wait_until([&] {
            checklist* now = conditions_list_of(*frame.frame);
            return now && rows_of(now) != shown_before;
        }));
        checklist* now = conditions_list_of(*frame.frame);
        const std::vector<std::string> shown_after_first = rows_of(now);
        int row = -1;
        for (unsigned n = 0; n < now->GetCount(); ++n)
            if (!now->is_header(n) && now->row_hash(n) == second)
                row = int(n);
        ASSERT_GE(row, 0);
        const std::vector<tag> after_first = expected;
        page = dynamic_cast<conditionspage*>(frame.frame->page_in_view());   // built anew
        ASSERT_NE(page, nullptr);
        run_tag_entry(*page, now, "conditions", row, rows[1].second);
        change(expected, second, rows[1].second);
        ASSERT_TRUE(wait_until([&] {
            checklist* shown = conditions_list_of(*frame.frame);
            return shown && rows_of(shown) != shown_after_first;
        }));
        const std::vector<std::string> shown_after_second = rows_of(conditions_list_of(*frame.frame));
        // The second save goes where it is sent once the first was answered:
        // to the stand-in, or to a server that refuses it (and passes the
        // page's other requests on).
        testing_support::stalled_server refuser(env.standin.base_url());
        refuser.hold("/conditions.json", "denied", "text/plain");
        refuser.release();
        write_registry_string(wxString::FromUTF8(refuse_second ? refuser.base_url() : env.standin.base_url()),
                              "Server URL");
        slow.release();
        ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
        const std::vector<tag>& kept = refuse_second ? after_first : expected;
        {
            EXPECT_EQ(write_tag_list_json((*tag_store().locked())["conditions"]), write_tag_list_json(kept))
                << refuse_second;
        }
        EXPECT_EQ(write_tag_list_json(get_conditions()), write_tag_list_json(kept)) << refuse_second;
        if (refuse_second) {
            ASSERT_EQ(env.notices.texts().size(), 1u);
            EXPECT_EQ(env.notices.texts()[0], "Failed to save conditions: denied");
        } else {
            EXPECT_TRUE(env.notices.texts().empty());
        }
        // The page follows the list as it is kept.
        EXPECT_TRUE(wait_until([&] {
            checklist* shown = conditions_list_of(*frame.frame);
            return shown && rows_of(shown) == (refuse_second ? shown_after_first : shown_after_second);
        })) << refuse_second;
        // The server holds both changes.
        if (!refuse_second) {
            reset_database();
            EXPECT_EQ(write_tag_list_json(testing_support::off_gui_thread(get_conditions)), write_tag_list_json(kept));
        }
        EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
    }
}

// A change of the tags list whose save the server refuses while the seller
// has the tag editor open (adding a tag): the seller is told, the list goes
// back to what the server holds, and the tag added in the editor is saved
// onto that list. The save the editor's OK makes is not built on the
// refused change: the server never gets the change it refused and the
// seller saw undone.
TEST(ConditionsPage, AnEditorsSaveIsNotBuiltOnAChangeRefusedWhileItWasOpen)
{
    conditions_env env;
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
    const std::vector<tag> stored = testing_support::off_gui_thread([] { return get_tags(); });
    const auto rows = changeable_rows(tags_list_of(*frame.frame), stored);
    ASSERT_FALSE(rows.empty());
    const std::uint32_t changed = tags_list_of(*frame.frame)->row_hash(unsigned(rows[0].first));

    // The change's save is held, then refused.
    testing_support::stalled_server refusing(env.standin.base_url());
    write_registry_string(wxString::FromUTF8(refusing.base_url()), "Server URL");
    refusing.hold("/tags.json", "denied", "text/plain");
    auto* page = conditions_shown(*frame.frame);
    ASSERT_NE(page, nullptr);
    run_tag_entry(*page, tags_list_of(*frame.frame), "tags", rows[0].first, rows[0].second);
    ASSERT_TRUE(wait_until([&] { return refusing.waiting() == 1; }));
    pump_events();

    struct add_while_refused : wxModalDialogHook {
        std::function<void()> meanwhile;
        add_while_refused() { Register(); }
        ~add_while_refused() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            if (!dynamic_cast<edittag*>(dialog))
                return wxID_NONE;
            dialog->CallAfter([this, dialog] {
                meanwhile();
                testing_support::ok_with_title(*dialog, "Added While Refused");
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } driver;
    driver.meanwhile = [&] {
        // Later saves reach the stand-in, which takes them.
        write_registry_string(wxString::FromUTF8(env.standin.base_url()), "Server URL");
        refusing.release();
        EXPECT_TRUE(wait_until([&] {
            return write_tag_list_json(testing_support::off_gui_thread([] { return get_tags(); })) == write_tag_list_json(stored) && platform::background_work_idle();
        })) << "the refused change is undone";
    };
    page = conditions_shown(*frame.frame);
    ASSERT_NE(page, nullptr);
    run_tag_entry(*page, tags_list_of(*frame.frame), "tags", -1, tag_entry::add);
    ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
    ASSERT_TRUE(env.notices.wait_for(1));
    EXPECT_EQ(env.notices.texts()[0], "Failed to save tags: denied");

    // What the server holds now.
    reset_database();
    const std::vector<tag> held = testing_support::off_gui_thread([] { return get_tags(); });
    EXPECT_TRUE(std::any_of(held.begin(), held.end(), [](const tag& t) { return t.title == "Added While Refused"; }))
        << "the tag added in the editor reached the server";
    const tag* before = find_tag(stored, changed);
    ASSERT_NE(before, nullptr);
    const tag* now = find_tag(held, changed);
    EXPECT_TRUE(now && now->hidden == before->hidden)
        << "the server holds the change it refused: tag \"" << before->title.utf8_string() << "\" is "
        << (now ? "hidden" : "deleted") << " there, while the seller was told it was not saved";
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// The page built again while a nested loop runs (a save refused while a
// dialog is open asks for it): the move waits for the loop's end, and the
// page it builds then keeps the ticks the page had. Nothing of the rebuild's
// own frame is read once it has returned.
TEST(ConditionsPage, ARebuildAskedInsideADialogKeepsTheTicksOnceItHasClosed)
{
    conditions_env env;
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
    checklist* list = tags_list_of(*frame.frame);
    ASSERT_NE(list, nullptr);
    int ticked = -1;
    for (unsigned n = 0; n < list->GetCount() && ticked < 0; ++n)
        if (!list->is_header(n))
            ticked = int(n);
    ASSERT_GE(ticked, 0);
    list->Check(unsigned(ticked), true);
    const std::uint32_t hash = list->row_hash(unsigned(ticked));

    struct rebuild_inside : wxModalDialogHook {
        conditionspage* page = nullptr;
        rebuild_inside() { Register(); }
        ~rebuild_inside() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            dialog->CallAfter([this, dialog] {
                page->rebuild(false);
                dialog->EndModal(wxID_OK);
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } hook;
    hook.page = conditions_shown(*frame.frame);
    ASSERT_NE(hook.page, nullptr);
    const testing_support::page_seen shown(hook.page);
    {
        wxDialog dialog(frame.frame, wxID_ANY, "Any dialog");
        dialog.ShowModal();
    }
    ASSERT_TRUE(wait_until([&] { return !shown.is(conditions_shown(*frame.frame)) && tags_list_of(*frame.frame); }));
    checklist* again = tags_list_of(*frame.frame);
    bool still_ticked = false;
    for (unsigned n = 0; n < again->GetCount(); ++n)
        if (!again->is_header(n) && again->row_hash(n) == hash)
            still_ticked = again->IsChecked(n);
    EXPECT_TRUE(still_ticked);
}

}  // namespace conditions_page_test
