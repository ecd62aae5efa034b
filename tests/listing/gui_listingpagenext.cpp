// Next on the listing page under a display, and leaving the page while it
// assembles: what stops Next says why and keeps the page, the work runs off
// the GUI thread, and nothing is lost or done by halves.
#include "listing/listingpageenv.h"
#include "core/money.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/resources.h"
#include "core/settings.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/mpnselection.h"
#include "listing/researchlists.h"
#include "listing/researchpanel.h"
#include "listing/shippingsave.h"
#include "listing/shippingsection.h"
#include "pictures/pictureops.h"
#include "platform/knownfolders.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/photolayout.h"
#include "pictures/photopanel.h"
#include "platform/background.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "platform/weblinks.h"
#include "support/ebayreplies.h"
#include "support/gtkcriticals.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/toolbar.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace listing_page_test {

namespace {

// Counts the modal dialogs and answers each with Yes.
struct dialog_counter : wxModalDialogHook {
    int shown = 0;
    dialog_counter() { Register(); }
    ~dialog_counter() override { Unregister(); }
    int Enter(wxDialog*) override
    {
        ++shown;
        return wxID_YES;
    }
    void Exit(wxDialog*) override {}
};

}

TEST(ListingPage, NextThatStopsSaysWhyAndKeepsThePage)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    bool submitted = false;
    // No PayPal address is set up: the assembly stops off the GUI thread.
    page->list_item([&](const listing_session&) { submitted = true; });
    EXPECT_TRUE(page->assembling());
    page->list_item([&](const listing_session&) { submitted = true; });   // a second Next waits
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    EXPECT_FALSE(submitted);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"PayPal is not specified. Please enter at File > Settings."});
    frame->Destroy();
    testing_support::pump_events();
}

// The part's MPN entries may need the maker's server: Next reads them off
// the GUI thread, with the assembly, so a slow server never holds the window.
TEST(ListingPage, NextReadsTheMpnEntriesOffTheGuiThread)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    listing_page_services services = fake.make();
    std::atomic<bool> read_on_gui_thread{false};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    services.mpn_entries = [&read_on_gui_thread, released] {
        read_on_gui_thread = wxThread::IsMain();
        released.wait_for(std::chrono::seconds(60));   // a slow reading, until the test lets it end
        return std::vector<mpnentry>{};
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", std::move(services));
    const auto started = std::chrono::steady_clock::now();
    page->list_item(nullptr);
    // A Next that read on the GUI thread would wait out the whole slow reading.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_TRUE(page->assembling());
    release.set_value();
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    EXPECT_FALSE(read_on_gui_thread);
    frame->Destroy();
    testing_support::pump_events();
}

// The free-international question of an assembly whose page went meanwhile
// is declined without being shown (it used to be asked with the destroyed
// page as its parent).
TEST(ListingPage, AQuestionWhosePageIsGoneIsDeclined)
{
    next_env env(hold_at::lookups);
    dialog_counter dialogs;
    shipping_section* shipping = env.page->form()->shipping();
    if (shipping->international_count() == 0)
        shipping->add_international_row();
    const wxString intl = next_env::choose_first_service(shipping->service_box(true, 0));
    ASSERT_FALSE(intl.empty());
    shipping->restore_first_row(true, true, "0", intl);
    bool submitted = false;
    env.page->list_item([&](const listing_session&) { submitted = true; });
    ASSERT_TRUE(env.reached());
    env.page->Destroy();
    testing_support::pump_events();
    env.hold->release();
    background_work_done();
    testing_support::pump_events();
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_FALSE(submitted);
    EXPECT_EQ(*env.uploads, 0);
}

// The part's MPN data that the maker's server cannot give (a reply that
// cannot be read, a refusal) stops Next with the failure, never lists the
// part as one without members' numbers.
TEST(ListingPage, NextStopsWhenThePartsMpnDataCannotBeLoaded)
{
    for (const standin::scripted_reply& reply :
         {standin::scripted_reply{200, "{\"honda\": ", "application/json", {}, -1},
          standin::scripted_reply{403, "no", "text/plain", {}, -1}}) {
        SCOPED_TRACE(reply.status);
        testing_support::standin_fixture standin;
        reset_mpn_for_tests();
        next_env env(hold_at::nowhere, [] {
            model honda;
            honda.make = "Honda";
            const modelrange line{"CBR600RR", "", 2007, 2012};
            return mpn_entries_for("Front Brake Caliper", honda, &line, 2009);
        });
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        standin.server().script("GET", "/media/mpn/by-part/front brake caliper.json", reply);
        testing_support::box_recorder boxes;
        bool submitted = false;
        env.page->list_item([&](const listing_session&) { submitted = true; });
        ASSERT_TRUE(testing_support::wait_until([&] { return !env.page->assembling(); }));
        background_work_done();
        testing_support::pump_events();
        EXPECT_FALSE(submitted);
        EXPECT_EQ(*env.uploads, 0);
        std::vector<std::string> told = boxes.boxes;
        for (const std::string& text : env.notices.texts())
            told.push_back(text);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("front brake caliper"), std::string::npos) << told[0];
        testing_support::take_handler_exceptions();
        reset_mpn_for_tests();
    }
}

// Back or Home while Next assembles: during the lookups the page may go and
// nothing is written, told or listed; once the assembly writes, the page
// stays and the listing reaches its upload; a listing finished after its
// page went still reaches its upload.
TEST(ListingPage, LeavingWhileNextAssemblesLosesNothingAndHalfDoesNothing)
{
    {
        SCOPED_TRACE("during the lookups");
        next_env env(hold_at::lookups);
        env.page->form()->mileage_box()->ChangeValue("12000");
        env.page->list_item(nullptr);
        ASSERT_TRUE(env.reached());
        EXPECT_TRUE(env.page->can_leave_assembly());
        EXPECT_TRUE(env.page->leave_assembly());
        env.page->Destroy();
        testing_support::pump_events();
        env.hold->release();
        background_work_done();
        testing_support::pump_events();
        EXPECT_EQ(*env.told, 0);
        EXPECT_EQ(*env.uploads, 0);
        EXPECT_EQ(read_registry_string("Mileage"), "");
        EXPECT_TRUE(env.notices.texts().empty());
    }
    {
        SCOPED_TRACE("while it tells the stock number");
        next_env env(hold_at::stock_number);
        bool submitted = false;
        env.page->list_item([&](const listing_session&) { submitted = true; });
        EXPECT_EQ(*env.status_line, "Preparing the listing...");
        ASSERT_TRUE(env.reached());
        EXPECT_FALSE(env.page->can_leave_assembly());
        EXPECT_FALSE(env.page->leave_assembly());
        env.hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return !env.page->assembling(); }));
        EXPECT_TRUE(submitted);
        EXPECT_EQ(*env.told, 1);
        EXPECT_EQ(*env.uploads, 1);
        EXPECT_EQ(*env.status_line, "");
    }
    {
        SCOPED_TRACE("the page goes after the assembly wrote");
        next_env env(hold_at::stock_number);
        env.page->list_item(nullptr);
        ASSERT_TRUE(env.reached());
        env.page->Destroy();
        testing_support::pump_events();
        env.hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return env.uploads->load() == 1; }));
        EXPECT_EQ(*env.told, 1);
    }
}

// Next in an outage of eBay: one word, which says that the listing was
// stopped and is kept on the page; the outage's box the first time, one
// line (no box) for a second Next in the same outage.
TEST(ListingPage, NextInAnOutageSaysTheListingWasStoppedAndKept)
{
    next_env env(hold_at::nowhere);
    testing_support::box_recorder boxes;
    platform::forget_outages();
    *env.lookup = [] {
        platform::server_unreachable("eBay", "127.0.0.1:9", "the item's conditions were not read",
                                     "It is out of service.");
        throw platform::unreachable_error(
            platform::outage_text("eBay", "127.0.0.1:9", "the item's conditions were not read", "It is out of service."));
    };
    for (const platform::notice_kind kind : {platform::notice_kind::message, platform::notice_kind::notification}) {
        SCOPED_TRACE(kind == platform::notice_kind::message ? "first Next" : "second Next");
        env.notices.texts();
        const size_t before = env.notices.notices().size();
        env.page->list_item(nullptr);
        ASSERT_TRUE(testing_support::wait_until([&] { return !env.page->assembling(); }));
        background_work_done();
        testing_support::pump_events();
        const std::vector<platform::notice> said = env.notices.notices();
        ASSERT_EQ(said.size(), before + 1);
        EXPECT_EQ(said.back().kind, kind);
        EXPECT_NE(said.back().text.find("eBay"), std::string::npos) << said.back().text;
        EXPECT_NE(said.back().text.find("The listing was stopped and is kept on the page."), std::string::npos)
            << said.back().text;
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(*env.uploads, 0);
        EXPECT_TRUE(env.page->form()->IsEnabled());
    }
    platform::forget_outages();
}

// While Next assembles, the page shows the busy cursor and holds the form;
// the rest of the program is not busy (the menus and Back still answer).
// Both end with the hand-over.
TEST(ListingPage, NextIsBusyOverThePageAlone)
{
    next_env env(hold_at::lookups);
    env.page->list_item(nullptr);
    ASSERT_TRUE(env.reached());
    EXPECT_TRUE(env.page->GetCursor().IsOk());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_FALSE(env.page->form()->IsEnabled());
    env.hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return !env.page->assembling(); }));
    EXPECT_FALSE(env.page->GetCursor().IsOk());
    EXPECT_TRUE(env.page->form()->IsEnabled());
    EXPECT_EQ(*env.uploads, 1);
}

}  // namespace listing_page_test
