// Closing, ending and logging out of the main window while uploads run: the
// close waits for the uploads and for the dialogs open then, goes through the
// questions of a normal close, says on the status line what it waits for or
// that it was called off, and forgets the sign-in only once it goes ahead.
#include "core/money.h"
#include "app/bannertools.h"
#include "app/mainframe.h"
#include "app/programend.h"
#include "app/uploadwindow.h"
#include "app/windowenv.h"
#include "core/cataloguereset.h"
#include "core/partstore.h"
#include "core/runninguploads.h"
#include "core/settings.h"
#include "app/heldchanges.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/listingupload.h"
#include "listing/researchlists.h"
#include "listing/researchmenu.h"
#include "listing/uploadenv.h"
#include "pictures/picturefiles.h"
#include "support/pageseen.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/stalledserver.h"
#include "support/threadhold.h"
#include "platform/background.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// Answers the message boxes; other dialogs show.
struct message_answers : testing_support::question_answers {
    message_answers() : question_answers(true) {}
};

const std::string close_question = "A listing is still being prepared or uploaded.\nClose Partwright once it is done?";
const std::string discard_question = "Discard the changes to this listing?";

// A listing page in the window whose title the seller typed.
listing_page* typed_listing_page(mainframe& frame)
{
    set_my_paypal("seller@example.com");
    set_my_postal_code("97201");
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    listing_page_services s;
    s.capture_server = false;
    s.cameras = false;
    s.first_research = false;
    auto* page = new listing_page(&frame, frame.current_session(), "Caliper", "Good", s);
    frame.show_listing_page(page);
    page->form()->title_box()->SetValue("Honda CBR600RR caliper, typed");
    return page;
}

wxString status(mainframe& frame, int field = 0)
{
    return frame.GetStatusBar()->GetStatusText(field);
}

// The stand-in as eBay and the maker's server, with a signed-in seller; the
// downloads the window started end before the stand-in stops.
struct signed_in_env : upload_test::upload_env {
    ~signed_in_env()
    {
        reset_users_for_tests();
        reset_parts_for_tests();
    }
};

// A main window of its own, destroyed at the end when the test left it.
struct closing_frame {
    mainframe* frame = new mainframe;
    wxWeakRef<wxWindow> window{frame};
    closing_frame() { pump_events(); }
    ~closing_frame()
    {
        if (window)
            window->Destroy();
        pump_events();
    }
};

}

// "Close once it is done" while a dialog is open when the work ends: the
// window stays until the dialog has returned, then closes.
TEST(ClosingWindow, CloseOnceDoneWaitsForTheOpenDialog)
{
    window_env env;
    message_answers questions;
    closing_frame open;
    auto upload = std::make_unique<running_upload_entry>("Honda fender");
    questions.answers = {wxID_YES};
    EXPECT_FALSE(open.frame->Close());
    EXPECT_EQ(questions.asked, std::vector<std::string>{close_question});
    EXPECT_EQ(status(*open.frame), "Partwright closes once the listing is uploaded.");

    bool stayed_under_dialog = false;
    auto* dialog = new wxDialog(open.frame, wxID_ANY, "Settings");
    dialog->CallAfter([&] {
        upload.reset();   // the work ends while the dialog runs
        stayed_under_dialog = !wait_until([&] { return !open.window || open.window->IsBeingDeleted(); }, 1500);
        dialog->EndModal(wxID_OK);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    dialog->Destroy();
    EXPECT_TRUE(stayed_under_dialog);
    ASSERT_TRUE(wait_until([&] { return !open.window; }));
}

// "Close once it is done", then "Discard the changes?" No: the close is
// called off and the status line says so; a later close asks again; the
// listing page that goes leaves a status line it did not write.
TEST(ClosingWindow, DiscardNoCallsTheWaitingCloseOff)
{
    window_env env;
    message_answers questions;
    closing_frame open;
    mainframe& frame = *open.frame;
    typed_listing_page(frame);
    auto upload = std::make_unique<running_upload_entry>("Honda fender");
    questions.answers = {wxID_YES, wxID_NO};
    frame.Close();
    upload.reset();
    ASSERT_TRUE(wait_until([&] { return questions.asked.size() == 2; }));
    EXPECT_EQ(questions.asked[1], discard_question);
    pump_events();
    ASSERT_TRUE(open.window);
    EXPECT_EQ(status(frame), "Closing Partwright was called off.");

    upload = std::make_unique<running_upload_entry>("Honda mirror");
    questions.answers = {wxID_YES};
    EXPECT_FALSE(frame.Close());
    ASSERT_EQ(questions.asked.size(), 3u);
    EXPECT_EQ(questions.asked[2], close_question);
    EXPECT_EQ(status(frame), "Partwright closes once the listing is uploaded.");
    frame.delete_page_in_view();
    pump_events();
    EXPECT_EQ(status(frame), "Partwright closes once the listing is uploaded.");
    questions.answers = {};
    upload.reset();
    ASSERT_TRUE(wait_until([&] { return !open.window; }));
}

// An upload ends the program (the report's "No") while another upload runs
// and the seller types a listing: the seller is told at once, naming the
// upload; Next starts nothing; once the other upload has ended the close
// asks about the typed listing, and No keeps the window.
TEST(ClosingWindow, AnEndAskedByAnUploadTellsTheSellerAndAsksAsACloseDoes)
{
    window_env env;
    message_answers questions;
    closing_frame open;
    mainframe& frame = *open.frame;
    listing_page* page = typed_listing_page(frame);
    const testing_support::page_seen seen(page);
    auto other = std::make_unique<running_upload_entry>("Honda mirror");
    window_upload_gui gui;
    auto ended = testing_support::bounded_async([&gui] { gui.end_process(-1); });
    ASSERT_EQ(ended.wait_for(testing_support::fault_deadline), std::future_status::ready);
    ASSERT_TRUE(wait_until([&] { return frame.ending_after_uploads(); }));
    EXPECT_EQ(status(frame), "Partwright ends when the running uploads finish: \"Honda mirror\"");
    EXPECT_EQ(status(frame, 1), "Uploading \"Honda mirror\": starting");

    click_tool(frame, banner_tool::next);
    EXPECT_FALSE(page->assembling());
    EXPECT_EQ(status(frame), "No new listing is started: Partwright ends when the running uploads finish.");
    EXPECT_TRUE(questions.asked.empty());

    other.reset();
    ASSERT_TRUE(wait_until([&] { return !questions.asked.empty(); }));
    EXPECT_EQ(questions.asked, std::vector<std::string>{discard_question});
    pump_events();
    ASSERT_TRUE(open.window);
    EXPECT_TRUE(seen.in_view(frame));
    EXPECT_EQ(status(frame), "Closing Partwright was called off.");
    EXPECT_EQ(last_exit_request(), -1);
    note_exit_request(0);
}

// Log out asks first: after "Discard the changes?" No the seller stays signed
// in; with an upload held before AddItem, the AddItem still carries the
// token, and the sign-in is forgotten once the upload has ended and the
// window closes; a close that cannot wait (the session ends) leaves the
// sign-in to the upload until the program's end has waited for it.
TEST(ClosingWindow, LogOutForgetsTheSignInOnlyWhenTheCloseGoesAhead)
{
    {
        SCOPED_TRACE("Discard No");
        signed_in_env env;
        message_answers questions;
        closing_frame open;
        typed_listing_page(*open.frame);
        wxCommandEvent event;
        open.frame->logout(event);
        EXPECT_EQ(questions.asked, std::vector<std::string>{discard_question});
        ASSERT_TRUE(open.window);
        EXPECT_EQ(get_ebay_access_token(), "demo-token");
        EXPECT_EQ(get_ebay_user(), "seller&co");
        EXPECT_EQ(status(*open.frame), "Logging out was called off.");
    }
    {
        SCOPED_TRACE("an upload held before AddItem");
        signed_in_env env;
        testing_support::stalled_server slow(env.standin.base_url(), std::chrono::seconds(60));
        slow.hold("/commerce/media/v1_beta/image/create_image_from_file",
                  "{\"imageUrl\":\"https://i.example/held.jpg\"}");
        write_registry_string(wxString::FromUTF8(slow.base_url()), "eBay URL");
        message_answers questions;
        closing_frame open;
        listing l;
        l.item.title = "Honda fender";
        l.item.category_id = "35583";
        l.item.price = 20_usd;
        l.item.picture_files.push_back(
            wxString::FromUTF8(env.write_picture("p.jpg", picture_files::jpeg_bytes(picture_files::quarters(8, 8)))));
        auto upload = std::make_shared<listing_upload>(l, "", model{}, part{}, upload_donor{}, env.gui, env.services());
        auto done = testing_support::bounded_async([upload] { return upload->run(); });
        ASSERT_TRUE(wait_until([&] { return slow.waiting() > 0; }));
        pump_events();
        EXPECT_EQ(status(*open.frame, 1), "Uploading \"Honda fender\": picture 1 of 1");

        questions.answers = {wxID_YES};
        wxCommandEvent event;
        open.frame->logout(event);
        EXPECT_EQ(questions.asked, std::vector<std::string>{close_question});
        EXPECT_EQ(status(*open.frame), "Partwright logs out and closes once the listing is uploaded.");
        EXPECT_EQ(get_ebay_access_token(), "demo-token");
        slow.release();
        ASSERT_TRUE(wait_until([&] { return !open.window; }));
        EXPECT_EQ(done.get(), 0);
        std::vector<std::string> tokens;
        for (const auto& r : env.server().received("/ws/api.dll"))
            if (r.header("X-EBAY-API-CALL-NAME") == "AddItem")
                tokens.push_back(r.header("X-EBAY-API-IAF-TOKEN"));
        EXPECT_EQ(tokens, std::vector<std::string>{"demo-token"});
        EXPECT_EQ(get_ebay_access_token(), "");
        EXPECT_EQ(get_ebay_user(), "");
    }
    {
        SCOPED_TRACE("a close that cannot wait, the upload held before AddItem");
        signed_in_env env;
        testing_support::stalled_server slow(env.standin.base_url(), std::chrono::seconds(60));
        slow.hold("/commerce/media/v1_beta/image/create_image_from_file",
                  "{\"imageUrl\":\"https://i.example/held.jpg\"}");
        write_registry_string(wxString::FromUTF8(slow.base_url()), "eBay URL");
        message_answers questions;
        closing_frame open;
        listing l;
        l.item.title = "Honda fender";
        l.item.category_id = "35583";
        l.item.price = 20_usd;
        l.item.picture_files.push_back(
            wxString::FromUTF8(env.write_picture("p.jpg", picture_files::jpeg_bytes(picture_files::quarters(8, 8)))));
        auto upload = std::make_shared<listing_upload>(l, "", model{}, part{}, upload_donor{}, env.gui, env.services());
        auto done = testing_support::bounded_async([upload] { return upload->run(); });
        ASSERT_TRUE(wait_until([&] { return slow.waiting() > 0; }));
        questions.answers = {wxID_YES};
        wxCommandEvent event;
        open.frame->logout(event);
        ASSERT_TRUE(open.window);
        // The session ends (a signal): the window goes without waiting.
        open.frame->Close(true);
        ASSERT_TRUE(wait_until([&] { return !open.window; }));
        EXPECT_EQ(get_ebay_access_token(), "demo-token");
        slow.release();
        EXPECT_TRUE(finish_uploads_at_end(testing_support::fault_deadline));
        EXPECT_EQ(done.get(), 0);
        std::vector<std::string> tokens;
        for (const auto& r : env.server().received("/ws/api.dll"))
            if (r.header("X-EBAY-API-CALL-NAME") == "AddItem")
                tokens.push_back(r.header("X-EBAY-API-IAF-TOKEN"));
        EXPECT_EQ(tokens, std::vector<std::string>{"demo-token"});
        EXPECT_EQ(get_ebay_access_token(), "");
        EXPECT_EQ(get_ebay_user(), "");
    }
}

// A template hidden just before the close, its save held in its token
// renewal: the close waits and names it on the status line; a second close
// asks whether to close without it, and No goes on waiting; once the server
// has answered the window closes, and the server holds the change.
TEST(ClosingWindow, TheCloseWaitsForTheCatalogueSaves)
{
    signed_in_env env;
    message_answers questions;
    closing_frame open;
    mainframe& frame = *open.frame;
    // The templates as the window's start-up download brings them (waited
    // for off the GUI thread).
    part tank = testing_support::off_gui_thread([] { return get_parts(false)->at(0); });
    // The window's downloads are done: the next token read is the save's.
    ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
    testing_support::thread_hold hold;
    std::atomic<bool> first{true};
    set_access_token_source([&hold, &first]() -> wxString {
        if (first.exchange(false))
            hold.wait();
        return "demo-token";
    });
    {
        parts_ref parts;
        parts->at(0).hidden = true;
        parts->at(0).save();
    }
    ASSERT_TRUE(wait_until([&] { return hold.reached.load(); }));
    const wxString named = "the part template \"" + tank.title + "\"";

    EXPECT_FALSE(frame.Close());
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_EQ(status(frame), "Partwright closes once the server has saved " + named + ".");
    questions.answers = {wxID_NO};
    EXPECT_FALSE(frame.Close());
    EXPECT_EQ(questions.asked, std::vector<std::string>{("The server has not saved " + named +
                                                         " yet.\nClose Partwright now and lose these changes?")
                                                            .utf8_string()});
    pump_events();
    ASSERT_TRUE(open.window);

    hold.release();
    ASSERT_TRUE(wait_until([&] { return !open.window; }));
    set_access_token_source({});
    reset_database();
    reset_parts_for_tests();
    testing_support::off_gui_thread([] { (void)get_parts(false); });
    parts_ref parts;
    const part* saved = find_part(*parts, tank.hash());
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->hidden);
    parts.list().clear();   // the next test downloads its own
}

// "Enter new price" just before the close, its revision held in its token
// renewal: the close waits for it (or asks), as it does for a catalogue save
// and an upload. Closing without a word would end the process with the
// revision on a detached thread: eBay never gets the price the seller asked
// for, and no "Price changed." nor a failure file tells it.
TEST(ClosingWindow, TheCloseWaitsForAPriceRevisionOnItsWay)
{
    signed_in_env env;
    message_answers questions;
    closing_frame open;
    mainframe& frame = *open.frame;
    ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
    testing_support::thread_hold hold;
    std::atomic<bool> first{true};
    set_access_token_source([&hold, &first]() -> wxString {
        if (first.exchange(false))
            hold.wait();
        return "demo-token";
    });
    research_row row;
    row.item_id = "335207641982";
    row.title = "Honda CBR600RR caliper";
    send_new_price(row, money::from_cents(4999), &frame);
    ASSERT_TRUE(wait_until([&] { return hold.reached.load(); }));

    frame.Close();
    pump_events();
    const bool closed_unasked = !open.window && questions.asked.empty();

    hold.release();
    ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
    pump_events();
    set_access_token_source({});
    // What was held is the revision: it reaches eBay once let go (in the
    // program, the process would have ended before).
    std::size_t revisions = 0;
    for (const auto& r : env.server().received("/ws/api.dll"))
        revisions += r.header("X-EBAY-API-CALL-NAME") == "ReviseItem";
    EXPECT_EQ(revisions, 1u);
    EXPECT_FALSE(closed_unasked) << "the window closed without a word while the price revision of item "
                                 << row.item_id << " was still on its way to eBay";
}

// Each kind of change at a peer on its way when the seller closes the
// window: the close waits and the status line names what it waits for; a
// second close asks whether to close without it, naming what may not reach
// the peer, and No goes on waiting; once the peer has answered the window
// closes, and the change reached the peer.
TEST(ClosingWindow, TheCloseWaitsForEachChangeAtAPeerAndNamesIt)
{
    for (const held_changes::change_kind& kind : held_changes::every_kind()) {
        SCOPED_TRACE(kind.name);
        signed_in_env env;
        message_answers questions;
        closing_frame open;
        mainframe& frame = *open.frame;
        ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
        const std::shared_ptr<held_changes::held_change> change = kind.make(env.standin, env.home.path());
        std::thread worker([&] {
            try {
                change->start();
            } catch (...) {
            }
        });
        ASSERT_TRUE(wait_until([&] { return change->waiting() == 1; }));

        EXPECT_FALSE(frame.Close());
        EXPECT_TRUE(questions.asked.empty());
        EXPECT_EQ(status(frame).utf8_string(), "Partwright closes once " + kind.awaited + ".");
        questions.answers = {wxID_NO};
        EXPECT_FALSE(frame.Close());
        ASSERT_EQ(questions.asked.size(), 1u);
        EXPECT_NE(questions.asked[0].find(" has not reached "), std::string::npos) << questions.asked[0];
        EXPECT_NE(questions.asked[0].find("Close Partwright now?"), std::string::npos) << questions.asked[0];
        pump_events();
        EXPECT_TRUE(open.window);

        change->release();
        EXPECT_TRUE(wait_until([&] { return !open.window; }));
        worker.join();
        EXPECT_TRUE(change->reached());
    }
}
