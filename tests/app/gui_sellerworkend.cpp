// Work of the seller and of the program that outlives the window: the end on
// a signal waits for Next and the uploads, a change the seller confirmed is
// made or written down once, and the answer of work that comes after the
// window went is the program's last word.
#include "app/sellerworkcell.h"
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

// The end on a signal while Next prepares the listing: the window stays and
// says what it waits for; the listing reaches its upload when it is ready
// within the end's bound, else the window goes and the program's last word
// says the part was not listed.
TEST(SellerWork, TheEndOnASignalWaitsForNextOrSaysThePartWasNotListed)
{
    work_env env;
    for (const bool ready_in_time : {true, false}) {
        SCOPED_TRACE(ready_in_time ? "ready within the bound" : "not ready");
        write_down_open_work();
        const std::size_t told_before = env.notices.texts().size();
        held_listing_window w(true);
        auto& [hold, open, frame, page] = w;
        click_tool(frame, banner_tool::next);
        ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
        frame.end_on_signal(ready_in_time ? std::chrono::seconds(20) : std::chrono::milliseconds(600));
        pump_events();
        ASSERT_TRUE(open.window);
        EXPECT_EQ(status_of(frame), "Partwright ends once the listing is handed to its upload.");
        if (ready_in_time)
            hold->release();
        ASSERT_TRUE(wait_until([&] { return !open.window; }));
        hold->release();
        ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
        write_down_open_work();
        const bool told = env.told_since(
            told_before, "\"Front Brake Caliper\" was not listed: Partwright ended while its listing was being prepared.");
        EXPECT_EQ(hold->uploads, ready_in_time ? 1 : 0);
        EXPECT_EQ(told, !ready_in_time);
    }
}

// The end on a signal that can wait no longer once the preparation has begun
// to write: the preparation cannot be stopped then and goes on to its upload
// after the window went; the program's last word says the part was not
// listed only when it never got there.
TEST(SellerWork, TheEndCuttingOffAPreparationThatWritesSaysNotListedOnlyWhenItWasNot)
{
    work_env env;
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "it reaches its upload after the window went" : "still running at the last word");
        write_down_open_work();
        const std::size_t told_before = env.notices.texts().size();
        held_listing_window w(false);
        auto& [hold, open, frame, page] = w;
        click_tool(frame, banner_tool::next);
        ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
        frame.end_on_signal(std::chrono::milliseconds(300));
        ASSERT_TRUE(wait_until([&] { return !open.window; }));
        if (ready) {
            hold->release();
            ASSERT_TRUE(wait_until([&] { return hold->uploads == 1; }));
        }
        write_down_open_work();
        hold->release();
        const bool told = env.told_since(
            told_before, "\"Front Brake Caliper\" was not listed: Partwright ended while its listing was being prepared.");
        EXPECT_EQ(told, !ready) << testing::PrintToString(env.notices.texts());
        ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
        pump_events();
    }
}

// The end on a signal during an upload: the window stays until the upload
// has ended (within the end's bound), saying what it waits for.
TEST(SellerWork, TheEndOnASignalKeepsTheWindowWhileAnUploadRuns)
{
    work_env env;
    work_frame open;
    mainframe& frame = *open.frame;
    auto upload = std::make_unique<running_upload_entry>("Honda fender");
    frame.end_on_signal(std::chrono::seconds(20));
    pump_events();
    ASSERT_TRUE(wait_until([&] { return status_of(frame).StartsWith("Partwright ends when"); }));
    EXPECT_TRUE(open.window);
    EXPECT_EQ(status_of(frame), "Partwright ends when the running uploads finish: \"Honda fender\"");
    upload.reset();
    EXPECT_TRUE(wait_until([&] { return !open.window; }));
}

// "Save for part" of the listing page's shipping with the templates
// downloaded first (after a reset of the catalogue), the listing page gone
// meanwhile: the save is a change the seller confirmed, and it is made
// whatever page is in view; a close meanwhile waits for it.
TEST(SellerWork, TheShippingSavedForAPartIsSavedAfterItsPageWent)
{
    work_env env;
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "the window closed" : "the listing page gone");
        const std::size_t told_before = env.notices.texts().size();
        work_cell c(env);
        {
            // A template of the catalogue is the part listed.
            parts_ref parts = get_parts(false);
            auto plain = std::find_if(parts->begin(), parts->end(),
                                      [](const part& p) { return p.variations.empty() && !p.hidden; });
            ASSERT_NE(plain, parts->end());
            edit_session(c.frame)->chosen_part = *plain;
        }
        listing_page* page = page_work::filled_listing_page(c.frame, {});
        ASSERT_NE(page, nullptr);
        const wxString title = c.frame.current_session().chosen_part->title;
        reset_parts_for_tests();
        reset_database();
        hold_outcome(0, [&] { page->on_save_shipping_for_part(); });
        c.frame.delete_page_in_view();
        pump_events();
        if (close) {
            c.frame.Close();
            pump_events();
            ASSERT_TRUE(c.open.window) << "the window went before the shipping settings reached the server";
        }
        platform::release_outcomes_for_tests();
        EXPECT_TRUE(wait_until([&] { return env.told_since(told_before, "Shipping settings saved for " + title); }))
            << testing::PrintToString(env.notices.texts());
        if (close) {
            EXPECT_TRUE(wait_until([&] { return !c.open.window; }));
        }
    }
}

// The end on a signal that can wait no longer while the template editor's
// OK is under way: the window goes first; the edit is made all the same,
// and its outcome, come after the window, touches nothing of it.
TEST(SellerWork, AnEditorsOutcomeThatComesAfterTheWindowWentTouchesNothingOfIt)
{
    work_env env;
    work_cell c(env);
    edit_riding_jacket(c);
    if (testing::Test::HasFatalFailure())
        return;
    c.frame.end_on_signal(std::chrono::milliseconds(300));
    ASSERT_TRUE(wait_until([&] { return !c.open.window; }));
    platform::release_outcomes_for_tests();
    EXPECT_TRUE(wait_until([&] { return template_edit_done(c.chosen.hash, c.make); }));
}

namespace {

// A change the seller confirmed whose save its work queues only once that

// The model editor of the "Add New..." tile answered OK with the title
// given, once its own lookups ended; a reset of the catalogue as OK is
// pressed, so that the models are downloaded again first, with that
// download's outcome held.
struct model_editor_adds : wxModalDialogHook {
    wxString title;
    explicit model_editor_adds(wxString t) : title(std::move(t)) { Register(); }
    ~model_editor_adds() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* editor = dynamic_cast<editmodel*>(dialog);
        if (!editor)
            return wxID_NONE;
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        editor->title_box->ChangeValue(title);
        editor->TransferDataFromWindow();
        reset_parts_for_tests();
        reset_database();
        platform::hold_outcomes_for_tests();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// work is done, started with that work held.
struct confirmed_row {
    const char* what;
    std::function<void(work_cell&)> start;
    std::function<bool(work_cell&)> made;
    // What the program's last word says when the change was not made.
    std::function<wxString(work_cell&)> not_made;
    // The sentence of the page's work that says the change was not made,
    // when a page's work carries it as well (else empty): never told for a
    // change that was made, nor beside the change's own word.
    std::function<wxString(work_cell&)> not_done = [](work_cell&) { return wxString(); };
};

// How many copies of the template titled `title` the catalogue at hand holds.
std::size_t copies_of(const wxString& title)
{
    const parts_ref parts = get_parts(false);
    return std::count_if(parts->begin(), parts->end(), [&](const part& p) { return p.title == title + " (Copy)"; });
}

const std::vector<confirmed_row>& confirmed_rows()
{
    static const std::vector<confirmed_row> all{
        {"the Show filter's OK (the templates downloaded first)",
         show_filter_ok, show_filter_applied,
         [](work_cell&) { return wxString("The groups chosen in \"Show\""); }},
        {"the parts duplicated (their pictures written first)",
         [](work_cell& c) {
             ASSERT_NE(parts_ready(c.frame), nullptr);
             auto* list = dynamic_cast<icon_grid*>(c.frame.FindWindow("listCtrl"));
             ASSERT_TRUE(list && list->GetItemCount() > 0);
             list->Select(0);
             c.chosen = {0, list->GetItemText(0), wxString()};
             c.copies_before = copies_of(c.chosen.title);
             hold_outcome(0, [&] { run_parts_entry(c.frame.context(), list, parts_entry::duplicate); });
         },
         [](work_cell& c) { return copies_of(c.chosen.title) > c.copies_before; },
         [](work_cell& c) { return "The copy of \"" + c.chosen.title + "\""; }},
        {"the template editor's OK (the templates downloaded first)",
         [](work_cell& c) { edit_riding_jacket(c, true); },
         [](work_cell& c) {
             return catalogue_has([&](const part& p) { return p.hash() == c.chosen.hash && p.stock_location == c.make; });
         },
         [](work_cell& c) { return "The edit of \"" + c.chosen.title + "\""; },
         [](work_cell& c) { return "The edit of \"" + c.chosen.title + "\" was not saved"; }},
        {"the template editor's OK (the templates at hand: its catalogue step held)",
         [](work_cell& c) { edit_riding_jacket(c); },
         [](work_cell& c) {
             return catalogue_has([&](const part& p) { return p.hash() == c.chosen.hash && p.stock_location == c.make; });
         },
         [](work_cell& c) { return "The edit of \"" + c.chosen.title + "\""; },
         [](work_cell& c) { return "The edit of \"" + c.chosen.title + "\" was not saved"; }},
        {"the model editor's Add (the models downloaded first)",
         [](work_cell& c) {
             c.make = next_stock_location();   // a title no other model has
             const model_editor_adds ok(c.make);
             (void)model_list_page::add_model(c.frame.context());
             ASSERT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() == 1; }));
         },
         [](work_cell& c) {
             const std::optional<std::vector<model>> models = models_at_hand();
             return models && std::any_of(models->begin(), models->end(), [&](const model& m) { return m.title == c.make; });
         },
         [](work_cell& c) { return "The new model \"" + c.make + "\""; }},
        {"the group's \"&Hide\" (the templates downloaded first)",
         hide_group, group_hidden,
         [](work_cell& c) { return "The group \"" + c.chosen.group + "\" hidden"; },
         [](work_cell& c) { return "The group \"" + c.chosen.group + "\" was not hidden"; }},
        {"the listing page's \"Save for part\" (the templates downloaded first)",
         [](work_cell& c) {
             {
                 parts_ref parts = get_parts(false);
                 auto plain = std::find_if(parts->begin(), parts->end(),
                                           [](const part& p) { return p.variations.empty() && !p.hidden; });
                 ASSERT_NE(plain, parts->end());
                 edit_session(c.frame)->chosen_part = *plain;
                 c.chosen = {plain->hash(), plain->title, wxString()};
             }
             listing_page* page = page_work::filled_listing_page(c.frame, {});
             ASSERT_NE(page, nullptr);
             reset_parts_for_tests();
             reset_database();
             hold_outcome(0, [&] { page->on_save_shipping_for_part(); });
         },
         [](work_cell& c) {
             return c.env.told_since(0, "Shipping settings saved for " + c.chosen.title);
         },
         [](work_cell& c) { return "The shipping settings of \"" + c.chosen.title + "\""; }},
    };
    return all;
}

// Everything told since `from`, the program's last word included.
std::vector<std::string> told_at_end(work_env& env, std::size_t from)
{
    std::vector<std::string> told = env.notices.texts();
    told.erase(told.begin(), told.begin() + std::min(from, told.size()));
    for (std::string& kept : platform::take_untold_notices())
        told.push_back(std::move(kept));
    return told;
}

}

// The end on a signal that can wait no longer while a confirmed change's
// work is held: the window goes first. Its work's outcome then comes while
// the main loop still runs (its window gone), or once the program's end
// began, or not before the end's wait is over. In each case the change is
// made, or the program's last word says once that it did not reach the
// server; it never leaves the list of changes under way as though it had,
// and the page's work that carries it never says it was not made beside it
// or when it was.
TEST(SellerWork, AConfirmedChangeTheEndCutsOffIsMadeOrWrittenDownOnce)
{
    work_env env;
    enum class outcome { before_the_end, in_the_end, after_the_wait };
    for (const confirmed_row& row : confirmed_rows()) {
        for (outcome when : {outcome::before_the_end, outcome::in_the_end, outcome::after_the_wait}) {
            SCOPED_TRACE(testing::Message() << row.what << ", outcome "
                                            << (when == outcome::before_the_end ? "before the end"
                                                : when == outcome::in_the_end ? "in the end"
                                                                                : "after the end's wait"));
            write_down_open_work();
            platform::take_untold_notices();
            const std::size_t told_before = env.notices.texts().size();
            work_cell c(env);
            row.start(c);
            if (testing::Test::HasFatalFailure())
                return;
            c.frame.end_on_signal(std::chrono::milliseconds(100));
            ASSERT_TRUE(wait_until([&] { return !c.open.window; }));
            if (when == outcome::before_the_end) {
                platform::release_outcomes_for_tests();
                ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
                pump_events();
            }
            // The program's end, as it follows the main loop: the wait for
            // the changes at a peer, then the seller's work written down.
            platform::begin_application_end();
            std::thread late;
            if (when == outcome::in_the_end)
                late = std::thread([] { platform::release_outcomes_for_tests(); });
            const bool all_arrived = finish_uploads_at_end(when == outcome::after_the_wait
                                                               ? std::chrono::milliseconds(50)
                                                               : testing_support::fault_deadline);
            if (late.joinable())
                late.join();
            write_down_open_work();
            platform::release_outcomes_for_tests();
            platform::wait_for_background_work();
            std::vector<std::string> told = told_at_end(env, told_before);
            platform::end_application_end();
            pump_events();
            EXPECT_TRUE(peer_change_list::current().all().empty());
            const wxString sentence = row.not_made(c) + " did not reach the server: Partwright ended first.";
            const auto count = std::count(told.begin(), told.end(), sentence.utf8_string());
            const std::string not_done = row.not_done(c).utf8_string();
            const auto denied = not_done.empty() ? 0 : std::count_if(told.begin(), told.end(), [&](const std::string& t) {
                return t.rfind(not_done, 0) == 0;
            });
            if (row.made(c)) {
                EXPECT_EQ(count + denied, 0) << testing::PrintToString(told);
                EXPECT_TRUE(all_arrived);
            } else {
                // One word: the change's, or that of the page's work carrying it.
                EXPECT_EQ(count + denied, 1) << sentence << "\n" << testing::PrintToString(told);
            }
            for (const std::string& t : told)
                EXPECT_EQ(t.find("did not finish"), std::string::npos) << t;
            // Nothing is made after the end went by.
            platform::wait_for_background_work();
            pump_events();
        }
    }
}

namespace {

// Work of the program's own that a menu command starts, with its outcome
// held: the answer it gives the seller.
struct answer_row {
    const char* what;
    std::function<void(work_frame&)> start;
    const char* answer;
};

// The Reset dialog, as the seller uses it: "Reset Vehicles" pressed and
// confirmed, the dialog closed with the reset's answer still to come. What
// else is shown in a box is recorded.
class reset_seller : public wxModalDialogHook {
public:
    reset_seller() { Register(); }
    ~reset_seller() override { Unregister(); }
    std::vector<std::string> boxes;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* reset = dynamic_cast<backup*>(dialog)) {
            reset->CallAfter([reset] {
                for (wxWindow* child : reset->GetChildren())
                    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "Reset Vehicles") {
                        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                        click.SetEventObject(button);
                        button->GetEventHandler()->ProcessEvent(click);
                    }
                wait_until([] { return platform::outcomes_held_for_tests() == 1; });
                reset->EndModal(wxID_OK);
            });
            return wxID_NONE;
        }
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box)
            return wxID_NONE;
        if (box->GetMessageDialogStyle() & wxYES_NO)
            return wxID_YES;
        boxes.push_back(box->GetMessage().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

std::vector<answer_row> answer_rows()
{
    return {
        {"File > \"Update categories\"",
         [](work_frame& open) { hold_outcome(0, [&] { menu_command(*open.frame, "File", "Update categories"); }); },
         "Categories updated."},
        {"File > Reset, \"Reset Vehicles\"",
         [](work_frame& open) {
             platform::hold_outcomes_for_tests(0);
             menu_command(*open.frame, "File", "Reset");
             ASSERT_EQ(platform::outcomes_held_for_tests(), 1);
         },
         "Reset succeeded."},
    };
}

}

// Work the program owns that a menu command starts (File > "Update
// categories", File > Reset): its answer is told above the window while
// that lives, else once, in a box or in the program's last word, whether it
// comes while the main loop still runs after the window went or once the
// program's end began.
TEST(SellerWork, TheAnswerOfTheProgramsOwnWorkAfterTheWindowWentIsTheLastWord)
{
    work_env env;
    for (const answer_row& row : answer_rows()) {
        for (const bool in_the_end : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.what << ", "
                                            << (in_the_end ? "the answer once the end began" : "the answer before the end"));
            write_down_open_work();
            platform::take_untold_notices();
            const std::size_t told_before = env.notices.texts().size();
            reset_seller seller;
            work_frame open;
            row.start(open);
            if (testing::Test::HasFatalFailure())
                return;
            open.frame->end_on_signal(std::chrono::milliseconds(100));
            ASSERT_TRUE(wait_until([&] { return !open.window; }));
            if (!in_the_end) {
                platform::release_outcomes_for_tests();
                ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
                pump_events();
            }
            platform::begin_application_end();
            platform::release_outcomes_for_tests();
            platform::wait_for_background_work();
            write_down_open_work();
            std::vector<std::string> told = told_at_end(env, told_before);
            platform::end_application_end();
            pump_events();
            told.insert(told.end(), seller.boxes.begin(), seller.boxes.end());
            EXPECT_EQ(std::count(told.begin(), told.end(), row.answer), 1) << testing::PrintToString(told);
            EXPECT_EQ(told.size(), 1u) << testing::PrintToString(told);
        }
    }
}

}  // namespace seller_work_test
