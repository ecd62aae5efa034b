// Back, Home, Try Again and a close on the listing page under a display,
// against the stand-in: while Next assembles or hands the listing over,
// and with what the seller typed or took: nothing is lost without a question.
#include "app/wizardwindow.h"
#include "app/mainframe.h"
#include "core/money.h"
#include "app/relistcommand.h"
#include "app/openframe.h"
#include "app/pageworktest.h"
#include "app/conditionspagetest.h"

#include "controls/checklist.h"
#include "app/donorpaneltest.h"
#include "controls/groupbutton.h"
#include "controls/icongrid.h"
#include "app/windowenv.h"
#include "app/wizarddialogs.h"
#include "core/cataloguestores.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpageservices.h"
#include "listing/listingpage.h"
#include "listing/listingwords.h"
#include "listing/researchlists.h"
#include "listing/shippingsection.h"
#include "listing/uploadthread.h"
#include "listing/researchpanel.h"
#include "pictures/camera.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/photopanel.h"
#include "pictures/picturefiles.h"
#include "support/pageseen.h"
#include "support/camerafake.h"
#include "platform/background.h"
#include "platform/knownfolders.h"
#include "platform/settingsstore.h"
#include "platform/weblinks.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/threadhold.h"
#include "controls/tilewindow.h"
#include "core/cataloguereset.h"
#include "core/partstore.h"
#include "core/textutil.h"
#include "core/vehicles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <httplib.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace wizard_window_test {

namespace {

// Waits for the work started off the GUI thread, the GUI thread answering
// what that work asks of it meanwhile.
bool background_work_done()
{
    auto done = testing_support::bounded_async([] { platform::wait_for_background_work(); });
    return testing_support::wait_until(
        [&] { return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
}

using testing_support::question_answers;

// Where the test keeps a picture of the given name in the photos folder.
std::string photo_path(const char* name)
{
    std::filesystem::create_directories(platform::photos_folder());
    return platform::photos_folder() + "/" + name;
}

// A picture of the given size saved at path and added to the page's photo
// list, once the list has taken it in.
void add_saved_picture(listing_page& page, const std::string& path, int width, int height)
{
    ASSERT_TRUE(wxImage(width, height).SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    page.photos()->add_picture(wxString::FromUTF8(path));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page.photos()->busy(); }));
}

// The main window on the listing page of the chosen part, its Next held
// where asked (held_listing_page).
struct listing_window {
    open_frame open;
    mainframe& frame = *open.frame;
    std::shared_ptr<held_next> hold = std::make_shared<held_next>();
    listing_page* page = nullptr;
    // The page as the test remembers it: a page built after it may take its address.
    testing_support::page_seen seen{nullptr};

    explicit listing_window(bool in_lookups)
    {
        choose_vehicle_and_part(frame, "177945");
        page = held_listing_page(frame, hold, in_lookups);
        seen = testing_support::page_seen(page);
    }
    // Next, until the assembly reached its hold.
    bool next()
    {
        open.next();
        return hold->has_reached();
    }
};

}

// Back and Home while Next assembles: before the assembly writes, they ask
// "Stop listing this part?"; Yes, and the page goes with nothing written,
// told or listed; No, and the listing goes on. Once it writes, the page
// stays (the status line says why) and the listing reaches its upload.
TEST(WizardWindow, BackAndHomeWhileNextAssemblesLoseNothing)
{
    wizard_env env;
    question_answers questions;
    for (const banner_tool tool : {banner_tool::back, banner_tool::home}) {
        SCOPED_TRACE(testing::Message() << "in the lookups, tool " << int(tool) << ", Yes");
        questions.asked.clear();
        questions.answers = {wxID_YES};
        listing_window w(true);
        auto& [open, frame, hold, page, seen] = w;
        ASSERT_TRUE(w.next());
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "Preparing the listing...");
        open.press(tool);
        EXPECT_FALSE(seen.in_view(frame));
        hold->release();
        background_work_done();
        pump_events();
        EXPECT_EQ(hold->told, 0);
        EXPECT_EQ(hold->uploads, 0);
        EXPECT_EQ(read_registry_string("Batch Name"), "");
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Stop listing this part?"});
    }
    {
        SCOPED_TRACE("in the lookups, No");
        questions.asked.clear();
        questions.answers = {wxID_NO};
        listing_window w(true);
        auto& [open, frame, hold, page, seen] = w;
        ASSERT_TRUE(w.next());
        open.back();
        EXPECT_TRUE(seen.in_view(frame));
        hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1; }));
        ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        EXPECT_EQ(hold->told, 1);
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Stop listing this part?"});
        questions.asked.clear();
    }
    {
        SCOPED_TRACE("while it tells the stock number");
        listing_window w(false);
        auto& [open, frame, hold, page, seen] = w;
        ASSERT_TRUE(w.next());
        open.back();
        EXPECT_TRUE(seen.in_view(frame));
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "Handing the listing to its upload...");
        open.press(banner_tool::home);
        EXPECT_TRUE(seen.in_view(frame));
        hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1; }));
        ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        EXPECT_EQ(hold->told, 1);
        EXPECT_FALSE(frame.current_session().chosen_part);
        EXPECT_TRUE(questions.asked.empty());
    }
}

// Back while the seller's picture edits are still queued asks once, and its
// answer holds: a Next waiting for the edits is dropped after a Yes (nothing
// is listed), and the page goes once the edits are in the files.
TEST(WizardWindow, BackWhileEditsAreQueuedAsksOnceAndItsAnswerHolds)
{
    wizard_env env;
    question_answers questions;
    const struct {
        const char* what;
        bool next_first;
        const char* question;
    } cases[] = {
        {"Next waiting for the edits", true, "Stop listing this part?"},
        {"typed, no Next", false, "Discard the changes to this listing?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        questions.asked.clear();
        questions.answers = {wxID_YES};
        listing_window w(false);
        auto& [open, frame, hold, page, seen] = w;
        const std::string path = photo_path("big.png");
        ASSERT_NO_FATAL_FAILURE(add_saved_picture(*page, path, 1600, 1200));
        page->form()->title_box()->SetValue("Honda CBR600RR caliper, typed");
        page->photos()->focus(0);
        // Queued: its result comes through the event queue, which nothing
        // pumps until Back has been answered.
        page->photos()->rotate_selected(true);
        if (c.next_first)
            click_tool(frame, banner_tool::next);
        click_tool(frame, banner_tool::back);
        ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        EXPECT_EQ(frame.kind(), page_kind::conditions);
        hold->release();
        background_work_done();
        pump_events();
        EXPECT_EQ(hold->uploads, 0);
        EXPECT_EQ(frame.current_session().pictures, std::vector<wxString>{wxString::FromUTF8(path)});
        EXPECT_EQ(questions.asked, std::vector<std::string>{c.question});
    }
}

// Home pressed while the listing is handed to its upload: the page stays
// until the hand-over has ended, then Home is carried out (not the page the
// hand-over leads to), and the waiting text goes with its wait.
TEST(WizardWindow, HomeDuringTheHandOverFollowsIt)
{
    wizard_env env;
    question_answers questions;
    open_frame open;
    mainframe& frame = *open.frame;
    choose_vehicle_and_part(frame, "177945");
    edit_session(frame)->vehicle.keywords = "Honda CBR600RR";   // the hand-over leads to the parts page
    auto hold = std::make_shared<held_next>();
    listing_page* page = held_listing_page(frame, hold, false);
    const testing_support::page_seen seen(page);
    click_tool(frame, banner_tool::next);
    ASSERT_TRUE(hold->has_reached());
    click_tool(frame, banner_tool::home);
    pump_events();
    EXPECT_TRUE(seen.in_view(frame));
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "Handing the listing to its upload...");
    hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1 && !seen.in_view(frame); }));
    ASSERT_TRUE(testing_support::wait_until([&] { return frame.kind() == page_kind::home; }));
    pump_events();
    EXPECT_EQ(frame.kind(), page_kind::home);
    EXPECT_FALSE(frame.current_session().chosen_part);
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "");
    EXPECT_TRUE(questions.asked.empty());
}

// A Next waiting for the seller's queued picture edits is listing work: a
// close asks whether to close once the listing is done, and the window waits
// for the listing to reach its upload.
TEST(WizardWindow, ACloseWaitsForANextWaitingForPictureEdits)
{
    wizard_env env;
    question_answers questions;
    questions.answers = {wxID_YES};
    auto* frame = new mainframe;
    const wxWeakRef<wxWindow> window(frame);
    struct destroy_left {
        const wxWeakRef<wxWindow>& window;
        ~destroy_left()
        {
            if (window)
                window->Destroy();
            pump_events();
        }
    } left{window};
    pump_events();
    choose_vehicle_and_part(*frame, "177945");
    auto hold = std::make_shared<held_next>();
    listing_page* page = held_listing_page(*frame, hold, false);
    const std::string path = photo_path("big.png");
    ASSERT_NO_FATAL_FAILURE(add_saved_picture(*page, path, 1600, 1200));
    page->photos()->focus(0);
    page->photos()->rotate_selected(true);   // queued
    click_tool(*frame, banner_tool::next);
    ASSERT_TRUE(page->listing_requested());
    ASSERT_FALSE(page->assembling());
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(questions.asked,
              std::vector<std::string>{"A listing is still being prepared or uploaded.\nClose Partwright once it is done?"});
    ASSERT_TRUE(hold->has_reached());
    pump_events();
    EXPECT_TRUE(window);
    hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return !window; }));
    EXPECT_EQ(hold->uploads, 1);
}

// Back takes the pictures along into the session; Close and Home on the
// conditions page then ask before the pictures go, and No keeps the page
// and the pictures.
TEST(WizardWindow, PicturesBackTookAlongAreNotDroppedWithoutAQuestion)
{
    wizard_env env;
    question_answers questions;
    const struct {
        const char* leaving;
        std::function<bool(mainframe&)> leave;   // true: the frame stayed
    } rows[] = {
        {"Close", [](mainframe& frame) { return !frame.Close(); }},
        {"Home",
         [](mainframe& frame) {
             click_tool(frame, banner_tool::home);
             return frame.kind() == page_kind::conditions;
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.leaving);
        questions.asked.clear();
        questions.answers = {wxID_NO};
        listing_window w(false);
        auto& [open, frame, hold, page, seen] = w;
        const std::string path = photo_path("kept.png");
        ASSERT_NO_FATAL_FAILURE(add_saved_picture(*page, path, 60, 40));
        click_tool(frame, banner_tool::back);
        ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        ASSERT_EQ(frame.kind(), page_kind::conditions);
        EXPECT_TRUE(questions.asked.empty());   // the pictures went along
        hold->release();
        // Left without a question, the window and the pictures are gone.
        ASSERT_TRUE(r.leave(frame));
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Discard the pictures taken for this listing?"});
        EXPECT_EQ(frame.current_session().pictures, std::vector<wxString>{wxString::FromUTF8(path)});
        background_work_done();
        pump_events();
    }
}

// While Next prepares the listing, the photo list and the form are held as
// Next checked them (neither takes input; a picture deleted meanwhile stays),
// and the upload gets the checked pictures.
TEST(WizardWindow, WhatIsListedIsWhatNextChecked)
{
    wizard_env env;
    question_answers questions;
    listing_window w(true);
    auto& [open, frame, hold, page, seen] = w;
    std::vector<wxString> checked;
    for (const char* name : {"a.png", "b.png"}) {
        const std::string path = photo_path(name);
        ASSERT_TRUE(wxImage(60, 40).SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
        checked.push_back(wxString::FromUTF8(path));
    }
    page->photos()->add_pictures(checked);
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    ASSERT_TRUE(w.next());
    EXPECT_FALSE(page->photos()->IsEnabled());
    EXPECT_FALSE(page->form()->IsEnabled());
    page->photos()->select(0, true);
    page->photos()->delete_selected();
    EXPECT_EQ(page->photos()->pictures(), checked);
    hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1; }));
    ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
    ASSERT_EQ(hold->sessions.size(), 1u);
    EXPECT_EQ(hold->sessions[0].pictures, checked);
    ASSERT_EQ(hold->pictures.size(), 1u);
    EXPECT_EQ(hold->pictures[0], checked);
    EXPECT_TRUE(questions.asked.empty());
}

// "Try again" in the history asks what Back and Home ask before it replaces
// the listing page: a typed page or a Next under way stays after a No; after
// a Yes the Next is abandoned (nothing listed) and the record's page opens.
TEST(WizardWindow, TryAgainAsksBeforeItReplacesTheListingPage)
{
    wizard_env env;
    question_answers questions;
    const wxString record = write_headlight_record();
    {
        SCOPED_TRACE("typed");
        listing_window w(false);
        auto& [open, frame, hold, page, seen] = w;
        page->form()->title_box()->SetValue("Honda CBR600RR caliper, typed");
        questions.answers = {wxID_NO};
        relist_from_history(frame, record);
        EXPECT_TRUE(seen.in_view(frame));
        EXPECT_EQ(page->form()->title_box()->GetValue(), "Honda CBR600RR caliper, typed");
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Discard the changes to this listing?"});
    }
    {
        SCOPED_TRACE("during Next");
        questions.asked.clear();
        listing_window w(true);
        auto& [open, frame, hold, page, seen] = w;
        ASSERT_TRUE(w.next());
        questions.answers = {wxID_NO, wxID_YES};
        relist_from_history(frame, record);
        EXPECT_TRUE(seen.in_view(frame));
        relist_from_history(frame, record);
        EXPECT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        EXPECT_EQ(frame.kind(), page_kind::listing);
        hold->release();
        background_work_done();
        pump_events();
        EXPECT_EQ(hold->told, 0);
        EXPECT_EQ(hold->uploads, 0);
        EXPECT_EQ(questions.asked, std::vector<std::string>(2, "Stop listing this part?"));
    }
}

// Back and "Try again" build the page they lead to from a copy of the
// session, which becomes the window's with that page: when the page cannot
// be built (its data cannot be read), the page in view and the window's
// session stay exactly as they were, and the same step leads on once the
// data can be read again.
TEST(WizardWindow, BackAndTryAgainWhosePageFailsLeaveTheSession)
{
    road_env env;
    // The record's description names the seller's store, which the listing
    // page reads from eBay's stored reply.
    const wxString record = write_headlight_record();
    write_registry_string(("History\\" + record).utf8_string(), "Works, from $STORENAME.", "description");
    const wxString store = setting::store.get();
    auto unreadable = [&](const char* path) {
        standin::scripted_reply broken;
        broken.body = "<html>Server error</html>";
        env.standin.server().script("GET", path, broken);
    };
    auto parts_unreadable = [&] {
        reset_parts_for_tests();
        reset_database();
        unreadable("/parts.json");
    };
    auto vehicles_unreadable = [&] {
        reset_vehicles_for_tests();
        unreadable("/media/vehicles.json");
    };
    auto store_unreadable = [] { setting::store.set("<GetStoreResponse><Store>"); };
    auto back = [](mainframe& frame) { click_tool(frame, banner_tool::back); };
    auto try_again = [&](mainframe& frame) { relist_from_history(frame, record); };
    auto conditions_page = [](open_frame& open) {
        choose_vehicle_and_part(*open.frame, "177945");
        conditions_lists lists;
        lists.build(*open.frame);
    };
    auto variations_page = [](open_frame& open) {
        choose_vehicle_and_part(*open.frame, "177945");
        edit_session(*open.frame)->chosen_part.reset();
        edit_session(*open.frame)->variation_titles = split_list("Front Brake Caliper Left;Front Brake Caliper Right");
        edit_session(*open.frame)->specifics["Color"] = "Red";
        open->show_parts();
    };
    auto database_models_page = [](open_frame& open) {
        road r{open};
        for (const char* tile : {"Sportbike", "2005", "Honda"})
            r.press(tile);
    };
    struct row {
        const char* step;
        std::function<void(open_frame&)> to_page;
        std::function<void()> break_data;
        std::function<void(mainframe&)> press;
    } rows[] = {
        {"Back from the conditions page", conditions_page, parts_unreadable, back},
        {"Back from a part's variations", variations_page, parts_unreadable, back},
        {"Back from the models of the database road", database_models_page, vehicles_unreadable, back},
        {"Try again from the home page", [](open_frame&) {}, store_unreadable, try_again},
        {"Try again from the conditions page", conditions_page, store_unreadable, try_again},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.step);
        open_frame open;
        r.to_page(open);
        wxWeakRef<wxWindow> page(open->page_in_view());
        ASSERT_TRUE(page);
        const page_kind kind = open->kind();
        const std::string before = session_text(open->current_session());

        r.break_data();
        // What is read off the GUI thread tells its failure there.
        bool told = false;
        try {
            r.press(*open.frame);
        } catch (const std::exception&) {
            told = true;
        }
        if (!told)
            told = testing_support::wait_until([] { return !testing_support::take_handler_exceptions().empty(); });
        EXPECT_TRUE(told);
        pump_events();
        EXPECT_EQ(open->page_in_view(), page.get());
        EXPECT_EQ(open->kind(), kind);
        EXPECT_EQ(session_text(open->current_session()), before);

        env.standin.server().clear_scripts();
        setting::store.set(store);
        reset_parts_for_tests();
        reset_database();
        reset_vehicles_for_tests();
        r.press(*open.frame);
        EXPECT_TRUE(testing_support::wait_until([&] { return !page && open->page_in_view(); }));
        EXPECT_NE(session_text(open->current_session()), before);
        EXPECT_TRUE(background_work_done());
    }
}

// A submitted listing leads on from the window's session as it is when the
// listing reaches its upload (not as it was at Next): the assembly's model,
// no part and nothing of the listing, on the parts page of a vehicle with
// keywords. The listing page goes with its listing even when that next page
// cannot be built; the session then stays as it was.
TEST(WizardWindow, ASubmittedListingLeadsOnFromTheSessionOfThatMoment)
{
    wizard_env env;
    for (const bool parts_readable : {true, false}) {
        SCOPED_TRACE(parts_readable ? "parts page built" : "parts page fails");
        open_frame open;
        mainframe& frame = *open.frame;
        choose_vehicle_and_part(frame, "177945");
        edit_session(frame)->vehicle.keywords = "cbr600rr";
        auto hold = std::make_shared<held_next>();
        wxWeakRef<wxWindow> page(held_listing_page(frame, hold, false));
        open.next();
        ASSERT_TRUE(hold->has_reached());
        // Meanwhile the window's session has changed.
        edit_session(frame)->part_group = "Brakes";
        edit_session(frame)->specifics["Color"] = "Red";
        const std::string before = session_text(frame.current_session());
        testing_support::take_handler_exceptions();
        if (!parts_readable) {
            reset_parts_for_tests();
            reset_database();
            standin::scripted_reply broken;
            broken.body = "<html>Server error</html>";
            env.standin.server().script("GET", "/parts.json", broken);
        }
        hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1 && !page; }));
        EXPECT_TRUE(background_work_done());
        pump_events();
        const listing_session& now = frame.current_session();
        if (parts_readable) {
            EXPECT_EQ(frame.kind(), page_kind::parts);
            EXPECT_EQ(now.part_group, "Brakes");
            EXPECT_EQ(now.vehicle.keywords, "cbr600rr");
            EXPECT_FALSE(now.chosen_part);
            EXPECT_TRUE(now.specifics.empty());
            EXPECT_TRUE(now.pictures.empty());
            EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
        } else {
            EXPECT_EQ(frame.page_in_view(), nullptr);
            EXPECT_EQ(session_text(now), before);
            EXPECT_EQ(testing_support::take_handler_exceptions().size(), 1u);
            env.standin.server().clear_scripts();
            reset_parts_for_tests();
            reset_database();
        }
    }
}

// What the seller typed on the listing page is discarded only after a Yes,
// on Back, Home and closing the window alike.
TEST(WizardWindow, LeavingATypedListingAsksFirst)
{
    wizard_env env;
    question_answers questions;
    open_frame open;
    mainframe& frame = *open.frame;
    choose_vehicle_and_part(frame, "177945");
    auto hold = std::make_shared<held_next>();
    listing_page* page = held_listing_page(frame, hold, false);
    const testing_support::page_seen seen(page);
    // Untouched: Back asks nothing.
    open.back();
    EXPECT_FALSE(seen.in_view(frame));
    EXPECT_TRUE(questions.asked.empty());

    page = held_listing_page(frame, hold, false);
    const testing_support::page_seen typed(page);
    page->form()->title_box()->SetValue("Honda CBR600RR caliper, typed");
    for (banner_tool tool : {banner_tool::back, banner_tool::home}) {
        questions.answers = {wxID_NO};
        open.press(tool);
        EXPECT_TRUE(typed.in_view(frame)) << int(tool);
    }
    questions.answers = {wxID_NO};
    EXPECT_FALSE(frame.Close());
    EXPECT_TRUE(typed.in_view(frame));
    ASSERT_EQ(questions.asked.size(), 3u);
    for (const std::string& text : questions.asked)
        EXPECT_EQ(text, "Discard the changes to this listing?");
    questions.answers = {wxID_YES};
    open.press(banner_tool::home);
    EXPECT_FALSE(typed.in_view(frame));
}

// Pictures taken or added are the seller's work: with pictures on the page
// and nothing typed, closing the window and Home ask too; Back, which takes
// the pictures along to the page before, does not.
TEST(WizardWindow, LeavingWithPicturesOnlyAsksWhereThePicturesWouldGo)
{
    wizard_env env;
    question_answers questions;
    open_frame open;
    mainframe& frame = *open.frame;
    choose_vehicle_and_part(frame, "177945");
    auto hold = std::make_shared<held_next>();
    listing_page* page = held_listing_page(frame, hold, false);
    const testing_support::page_seen seen(page);
    wxImage picture(64, 48);
    picture.SetRGB(wxRect(0, 0, 64, 48), 40, 90, 200);
    const std::string file = env.home.path() + "/added.png";
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(page->photos()->add_picture(wxString::FromUTF8(file)));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    ASSERT_EQ(page->photos()->pictures().size(), 1u);
    EXPECT_FALSE(page->form()->edited());

    questions.answers = {wxID_NO};
    EXPECT_FALSE(frame.Close());
    EXPECT_TRUE(seen.in_view(frame));
    questions.answers = {wxID_NO};
    open.press(banner_tool::home);
    EXPECT_TRUE(seen.in_view(frame));
    ASSERT_EQ(questions.asked.size(), 2u);
    for (const std::string& text : questions.asked)
        EXPECT_EQ(text, "Discard the changes to this listing?");

    wxWeakRef<wxWindow> left(page);
    open.press(banner_tool::back);
    ASSERT_TRUE(testing_support::wait_until([&] { return !left || !seen.in_view(frame); }));
    EXPECT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(frame.current_session().pictures.size(), 1u);
}

// Closing the window while a listing is being prepared asks, and the window
// closes only once the listing has reached its upload.
TEST(WizardWindow, ClosingDuringNextWaitsForTheListing)
{
    wizard_env env;
    question_answers questions;
    auto* frame = new mainframe;
    wxWeakRef<wxWindow> window(frame);
    pump_events();
    choose_vehicle_and_part(*frame, "177945");
    auto hold = std::make_shared<held_next>();
    held_listing_page(*frame, hold, false);
    click_tool(*frame, banner_tool::next);
    ASSERT_TRUE(hold->has_reached());
    // No: the window stays, the work goes on.
    questions.answers = {wxID_NO};
    frame->Close();
    pump_events();
    ASSERT_TRUE(window);
    questions.answers = {wxID_YES};
    frame->Close();
    pump_events();
    ASSERT_TRUE(window);
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[0], "A listing is still being prepared or uploaded.\nClose Partwright once it is done?");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Partwright closes once the listing is uploaded.");
    hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return !window; }));
    EXPECT_EQ(hold->uploads, 1);
    EXPECT_EQ(questions.asked.size(), 2u);
}

}  // namespace wizard_window_test
