// One-shot work off the GUI thread: the outcome comes back on the GUI thread
// only while its owner window lives, and an error is never dropped.
#include "platform/offthread.h"

#include "platform/guithread.h"
#include "platform/httprequest.h"
#include "platform/messageboxes.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/threadhold.h"
#include "support/threadwitness.h"

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using testing_support::pump_events;
using testing_support::thread_hold;
using testing_support::thread_witness;
using testing_support::wait_until;

namespace {

struct owner_frame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ~owner_frame()
    {
        if (frame)
            frame->Destroy();
        pump_events();
    }
    void close()
    {
        frame->Destroy();
        frame = nullptr;
        pump_events();
    }
};

}

TEST(OffGuiThread, TheResultComesBackOnTheGuiThreadWhileTheOwnerLives)
{
    owner_frame owner;
    std::atomic<bool> worked_off_gui{false};
    std::string got;
    bool done_on_gui = false;
    platform::run_off_gui_thread<std::string>(
        owner.frame,
        [&] {
            worked_off_gui = !wxThread::IsMain();
            return std::string("reply");
        },
        [&](std::string& reply) {
            got = reply;
            done_on_gui = wxThread::IsMain();
        },
        {}, {.busy_cursor = true});
    EXPECT_TRUE(wxIsBusy());
    ASSERT_TRUE(wait_until([&] { return !got.empty(); }));
    EXPECT_TRUE(worked_off_gui);
    EXPECT_TRUE(done_on_gui);
    EXPECT_EQ(got, "reply");
    EXPECT_FALSE(wxIsBusy());

    // No owner: the work belongs to the application.
    bool ran = false;
    platform::run_off_gui_thread<void>(nullptr, [] {}, [&] { ran = true; });
    EXPECT_TRUE(wait_until([&] { return ran; }));
}

TEST(OffGuiThread, NothingRunsForAWindowClosedBeforeItsContinuation)
{
    testing_support::notice_recorder notices;
    auto hold = std::make_shared<thread_hold>();
    owner_frame owner;
    bool done_ran = false, failed_ran = false;
    platform::run_off_gui_thread<std::vector<int>>(
        owner.frame,
        [hold] {
            hold->wait();
            return std::vector<int>(1000, 7);   // owned by the outcome: ASan sees a leak if it is lost
        },
        [&](std::vector<int>&) { done_ran = true; },
        [&](const std::string&) { failed_ran = true; }, {.busy_cursor = true});
    ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
    owner.close();
    hold->release();
    platform::wait_for_background_work();
    pump_events();
    EXPECT_FALSE(done_ran);
    EXPECT_FALSE(failed_ran);
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(notices.notices().empty());
}

TEST(OffGuiThread, AnErrorTakesTheOnePolicy)
{
    struct row {
        const char* name;
        bool give_failed;
        bool close_first;
        std::string failed_text;                  // what failed() got
        std::vector<std::string> handler_texts;   // what the main loop reported
        std::vector<std::string> notice_texts;    // what reached the notices
    };
    const row rows[] = {
        {"to failed()", true, false, "no route", {}, {}},
        {"to the main loop's report", false, false, "", {"no route"}, {}},
        {"owner gone: a notice", true, true, "", {}, {"no route"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        testing_support::notice_recorder notices;
        auto hold = std::make_shared<thread_hold>();
        owner_frame owner;
        std::string failed_text;
        bool done_ran = false;
        std::function<void(const std::string&)> failed;
        if (r.give_failed)
            failed = [&](const std::string& text) { failed_text = text; };
        platform::run_off_gui_thread<int>(
            owner.frame,
            [hold]() -> int {
                hold->wait();
                throw std::runtime_error("no route");
            },
            [&](int&) { done_ran = true; }, failed);
        ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
        if (r.close_first)
            owner.close();
        hold->release();
        platform::wait_for_background_work();
        pump_events();
        EXPECT_FALSE(done_ran);
        EXPECT_EQ(failed_text, r.failed_text);
        EXPECT_EQ(testing_support::take_handler_exceptions(), r.handler_texts);
        ASSERT_EQ(notices.notices().size(), r.notice_texts.size());
        for (size_t i = 0; i < r.notice_texts.size(); ++i) {
            EXPECT_EQ(notices.notices()[i].text, r.notice_texts[i]);
            EXPECT_EQ(notices.notices()[i].caption, "Exception");
        }
    }
}

// Work that fails once the application has begun to end (the end waits for
// it: a price eBay refused meanwhile) has no window to tell it in: its error
// is kept for the program's last word, as every notice then is. A transfer
// the end stopped tells no one; work that succeeded leaves nothing.
TEST(OffGuiThread, AFailureAfterTheApplicationBeganToEndIsKeptForTheLastWord)
{
    struct row {
        const char* name;
        std::function<void()> work;
        std::vector<std::string> kept;
    };
    const row rows[] = {
        {"a failure", [] { throw std::runtime_error("eBay refused the price"); }, {"eBay refused the price"}},
        {"a transfer the end stopped", [] { throw platform::transfer_stopped(); }, {}},
        {"a success", [] {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        testing_support::notice_recorder notices;
        auto hold = std::make_shared<thread_hold>();
        bool handled = false;
        platform::run_off_gui_thread<void>(
            nullptr,
            [hold, work = r.work] {
                hold->wait();
                work();
            },
            [&] { handled = true; }, [&](const std::string&) { handled = true; });
        ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
        platform::begin_application_end();
        hold->release();
        platform::wait_for_background_work();
        pump_events();
        EXPECT_FALSE(handled);
        EXPECT_EQ(platform::take_untold_notices(), r.kept);
        platform::end_application_end();
        EXPECT_TRUE(notices.notices().empty());
    }
}

// The result goes to the GUI thread with its handler, and the work's thread
// keeps no share of it: a handler may share it with a window (a picture's
// data, counted without a lock), so it ends on the GUI thread however the
// two threads meet. Many rounds, for the work's thread to come last at times.
TEST(OffGuiThread, AResultEndsOnTheGuiThreadWithItsHandler)
{
    auto seen = std::make_shared<thread_witness::seen>();
    for (int round = 0; round < 1000 && seen->ended_off_gui == 0; ++round) {
        bool handled = false;
        platform::run_off_gui_thread<thread_witness>(
            nullptr, [seen] { return thread_witness(seen); }, [&](thread_witness&) { handled = true; });
        ASSERT_TRUE(wait_until([&] { return handled; }));
        platform::wait_for_background_work();
    }
    pump_events();
    EXPECT_EQ(seen->live, 0);
    EXPECT_EQ(seen->ended_off_gui, 0) << "the result ended on the work's thread";
}

// An outage met by the work is told in one word, by the one failure path:
// the outage's notice (held while the work ran) with what the handler adds,
// in one box, when the outage began in the work; one line (never a box) when
// it was told before; nothing beside it when the handler tells it in its
// own window; and an outage the work went on without is told as it ends.
TEST(OffGuiThread, AnOutageIsToldInTheOneWordOfItsPress)
{
    struct row {
        const char* name;
        bool told_before;
        bool swallowed;   // the work went on without what the outage left undone
        bool close_first;
        bool take;        // the handler tells the word itself
        size_t notices;
        platform::notice_kind kind;
        std::string ends;   // the word's last words
    };
    const std::string address = "127.0.0.1:9";
    const std::string outage = "eBay at " + address + " cannot be reached: items were not changed on eBay.";
    const row rows[] = {
        {"began in the work", false, false, false, false, 1, platform::notice_kind::message, "It was not done."},
        {"told before", true, false, false, false, 1, platform::notice_kind::notification,
         outage + " It was not done."},
        {"told in the window", false, false, false, true, 0, platform::notice_kind::message, ""},
        {"owner gone", false, false, true, false, 1, platform::notice_kind::message, "It is out of service."},
        {"went on without", false, true, false, false, 1, platform::notice_kind::message, "It is out of service."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        platform::forget_outages();
        if (r.told_before)
            platform::server_unreachable("eBay", address, "the price was not read", "It is out of service.");
        testing_support::notice_recorder notices;
        auto hold = std::make_shared<thread_hold>();
        owner_frame owner;
        int failures = 0;
        bool done_ran = false;
        platform::run_off_gui_thread<int>(
            owner.frame,
            [hold, address, swallowed = r.swallowed]() -> int {
                hold->wait();
                platform::server_unreachable("eBay", address, "items were not changed on eBay", "It is out of service.");
                if (swallowed)
                    return 1;
                throw platform::unreachable_error(platform::outage_text(
                    "eBay", address, "items were not changed on eBay", "It is out of service."));
            },
            [&](int&) { done_ran = true; },
            [&, take = r.take](const std::string&) {
                ++failures;
                EXPECT_TRUE(platform::failure_already_told());
                // Its own message is not shown beside the word.
                platform::show_message("Failed to change the price.");
                if (take)
                    EXPECT_FALSE(platform::take_press_word().empty());
                else
                    platform::add_to_press_word("It was not done.");
            });
        ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
        if (r.close_first)
            owner.close();
        hold->release();
        platform::wait_for_background_work();
        pump_events();
        EXPECT_EQ(done_ran, r.swallowed);
        EXPECT_EQ(failures, r.swallowed || r.close_first ? 0 : 1);
        const std::vector<platform::notice> said = notices.notices();
        ASSERT_EQ(said.size(), r.notices);
        if (r.notices == 0)
            continue;
        const platform::notice& word = said[0];
        EXPECT_EQ(word.kind, r.kind);
        if (!r.told_before) {
            EXPECT_EQ(word.text.rfind(outage, 0), 0u) << word.text;
        }
        EXPECT_EQ(word.text.substr(word.text.size() - std::min(word.text.size(), r.ends.size())), r.ends)
            << word.text;
    }
    platform::forget_outages();
}

// The press ends in one word when its handler does more than add to it: a
// failure handler that throws in an outage keeps the outage's word (what it
// threw joins the word unless the word says it), and a failure other than
// the outage whose notice the work held is told in the same box as that
// notice, whatever the handler does with it (a box of its own, a throw, no
// handler at all), as is one that the completion of work that went on
// without what the outage left undone tells.
TEST(OffGuiThread, AFailureHandlerThatThrowsOrTellsAnotherFailureLeavesOneWord)
{
    enum class handler { throws_other, throws_its_error, box, none, done_tells };
    struct row {
        const char* name;
        bool outage;   // the work failed with the outage (else it swallowed it)
        handler does;
        std::string also;   // the word says this after the outage's notice
    };
    const std::string address = "127.0.0.1:9";
    const std::string outage = "eBay at " + address + " cannot be reached: items were not changed on eBay.";
    const row rows[] = {
        {"outage, the handler throws another failure", true, handler::throws_other, "The form is gone."},
        {"outage, the handler throws its error", true, handler::throws_its_error, ""},
        {"swallowed outage, then a refusal told in a box", false, handler::box, "Failed to save: refused."},
        {"swallowed outage, then a refusal the handler throws", false, handler::throws_its_error, "refused."},
        {"swallowed outage, then a refusal with no handler", false, handler::none, "refused."},
        {"swallowed outage, the completion tells another failure", false, handler::done_tells,
         "The price was not read."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        platform::forget_outages();
        testing_support::notice_recorder notices;
        testing_support::box_recorder boxes;
        owner_frame owner;
        std::function<void(const std::string&)> failed;
        switch (r.does) {
        case handler::throws_other:
            failed = [](const std::string&) { throw std::runtime_error("The form is gone."); };
            break;
        case handler::throws_its_error:
            failed = [](const std::string& error) { throw std::runtime_error(error); };
            break;
        case handler::box:
            failed = [&owner](const std::string& error) {
                platform::message_box("Failed to save: " + error, "Message", wxOK, owner.frame);
            };
            break;
        case handler::none:
        case handler::done_tells:
            break;
        }
        platform::run_off_gui_thread<int>(
            owner.frame,
            [address, in_outage = r.outage, goes_on = r.does == handler::done_tells]() -> int {
                platform::server_unreachable("eBay", address, "items were not changed on eBay", "It is out of service.");
                if (in_outage)
                    throw platform::unreachable_error(platform::outage_text(
                        "eBay", address, "items were not changed on eBay", "It is out of service."));
                if (goes_on)
                    return 1;
                throw std::runtime_error("refused.");
            },
            [](int&) { platform::show_message("The price was not read."); }, failed);
        platform::wait_for_background_work();
        pump_events();
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
        EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
        const std::vector<platform::notice> said = notices.notices();
        EXPECT_EQ(said.size(), 1u);
        if (said.size() != 1)
            continue;
        EXPECT_EQ(said[0].text.rfind(outage, 0), 0u) << said[0].text;
        if (!r.also.empty())
            EXPECT_EQ(said[0].text.substr(said[0].text.size() - std::min(said[0].text.size(), r.also.size())),
                      r.also)
                << said[0].text;
        else
            EXPECT_EQ(said[0].text.find("\n\n"), std::string::npos) << said[0].text;
    }
    platform::forget_outages();
}

// A handler that tells its failure in a line of its window's own takes the
// press's word into that line: nothing is shown beside it, and another
// failure beside the outage its work began is in the line too.
TEST(OffGuiThread, AFailureToldInTheWindowsOwnLineIsTheOnlyWord)
{
    struct row {
        const char* name;
        bool told_before;   // the outage was told before the press
        bool outage;        // the work failed with the outage (else it swallowed it and was refused)
        std::vector<std::string> line;   // what the line says, in order
    };
    const std::string address = "127.0.0.1:9";
    const std::string outage = "eBay at " + address + " cannot be reached: the values were not loaded.";
    const row rows[] = {
        {"the outage began in the press", false, true, {outage, "It is out of service."}},
        {"the outage was told before", true, true, {outage}},
        {"a refusal beside the outage the work began", false, false, {outage, "refused."}},
        {"a refusal, no outage", true, false, {"refused."}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        platform::forget_outages();
        if (r.told_before)
            platform::server_unreachable("eBay", address, "the makes were not loaded", "It is out of service.");
        testing_support::notice_recorder notices;
        testing_support::box_recorder boxes;
        owner_frame owner;
        std::string line;
        platform::run_off_gui_thread<int>(
            owner.frame,
            [address, in_outage = r.outage]() -> int {
                platform::server_unreachable("eBay", address, "the values were not loaded", "It is out of service.");
                if (in_outage)
                    throw platform::unreachable_error(platform::outage_text(
                        "eBay", address, "the values were not loaded", "It is out of service."));
                throw std::runtime_error("refused.");
            },
            [](int&) {}, [&line](const std::string& error) { line = platform::take_failure_words(error); });
        platform::wait_for_background_work();
        pump_events();
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
        EXPECT_TRUE(notices.notices().empty()) << notices.notices().front().text;
        size_t at = 0;
        for (const std::string& part : r.line) {
            at = line.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << " is not in: " << line;
        }
        if (!r.told_before || !r.outage)
            continue;
        EXPECT_EQ(line.find("It is out of service."), std::string::npos) << "not one line: " << line;
    }
    platform::forget_outages();
}

// A notice the work raises before the outage begins in it is told in the
// outage's one box, with what the handler adds after both; without an
// outage it is shown once, as the work ends.
TEST(OffGuiThread, ANoticeTheWorkRaisedBeforeItsOutageIsToldInTheOutagesWord)
{
    const std::string address = "127.0.0.1:9";
    const std::string outage = "eBay at " + address + " cannot be reached: items were not changed on eBay.";
    const std::string refused = "Failed to load the store's categories: refused.";
    for (const bool meets_outage : {true, false}) {
        SCOPED_TRACE(meets_outage ? "a notice, then the outage" : "a notice alone");
        platform::forget_outages();
        testing_support::notice_recorder notices;
        owner_frame owner;
        bool done_ran = false;
        platform::run_off_gui_thread<int>(
            owner.frame,
            [address, refused, meets_outage]() -> int {
                platform::show_message(refused);
                if (!meets_outage)
                    return 1;
                platform::server_unreachable("eBay", address, "items were not changed on eBay", "It is out of service.");
                throw platform::unreachable_error(platform::outage_text(
                    "eBay", address, "items were not changed on eBay", "It is out of service."));
            },
            [&](int&) { done_ran = true; },
            [](const std::string&) { platform::add_to_press_word("It was not done."); });
        platform::wait_for_background_work();
        pump_events();
        EXPECT_EQ(done_ran, !meets_outage);
        const std::vector<std::string> said = notices.texts();
        ASSERT_EQ(said.size(), 1u) << said.front();
        if (!meets_outage) {
            EXPECT_EQ(said[0], refused);
            continue;
        }
        EXPECT_EQ(said[0].rfind(outage, 0), 0u) << said[0];
        EXPECT_NE(said[0].find("\n\n" + refused + "\n\nIt was not done."), std::string::npos) << said[0];
    }
    platform::forget_outages();
}

// The busy cursor over one window: that window alone shows it (the program
// is not busy), it is gone before done() runs, it lasts while any holder
// holds it, and a window that went takes nothing with it.
TEST(OffGuiThread, TheBusyCursorOverAWindowLastsWhileAnyHolderHoldsIt)
{
    owner_frame owner;
    auto* page = new wxPanel(owner.frame);
    const auto busy = [&] { return page->GetCursor().IsOk(); };
    const auto held_work = [&](std::shared_ptr<thread_hold> hold, std::function<void()> done) {
        platform::run_off_gui_thread<void>(
            nullptr, [hold] { hold->wait(); }, std::move(done), {}, {.busy_window = page});
        EXPECT_TRUE(wait_until([&] { return hold->reached.load(); }));
    };
    {
        SCOPED_TRACE("one piece of work");
        auto hold = std::make_shared<thread_hold>();
        bool busy_in_done = true, done = false;
        held_work(hold, [&] {
            busy_in_done = busy();
            done = true;
        });
        EXPECT_TRUE(busy());
        EXPECT_FALSE(wxIsBusy());
        hold->release();
        ASSERT_TRUE(wait_until([&] { return done; }));
        EXPECT_FALSE(busy_in_done);
        EXPECT_FALSE(busy());
    }
    {
        SCOPED_TRACE("a wait of the window's own outlasts the work");
        auto hold = std::make_shared<thread_hold>();
        bool done = false;
        held_work(hold, [&] { done = true; });
        {
            platform::window_busy_cursor waiting(page);
            hold->release();
            ASSERT_TRUE(wait_until([&] { return done; }));
            EXPECT_TRUE(busy());
        }
        EXPECT_FALSE(busy());
    }
    {
        SCOPED_TRACE("the window goes while the work runs");
        auto hold = std::make_shared<thread_hold>();
        held_work(hold, [] {});
        page->Destroy();
        pump_events();
        hold->release();
        platform::wait_for_background_work();
        pump_events();
        EXPECT_FALSE(owner.frame->GetCursor().IsOk());
    }
}

// A long-lived worker's way back: what it posts runs on the GUI thread while
// the window lives, and nothing once it is gone (also what was queued before
// it went). The worker may drop its copy of the link last.
TEST(WindowLink, PostsRunOnlyWhileTheWindowLives)
{
    owner_frame owner;
    platform::window_link link(owner.frame);
    std::atomic<int> runs{0};
    std::atomic<bool> on_gui{true};
    const auto post_from_worker = [&](platform::window_link l) {
        std::thread([l = std::move(l), &runs, &on_gui] {
            l.post([&runs, &on_gui] {
                on_gui = on_gui && wxThread::IsMain();
                ++runs;
            });
        }).join();
    };
    post_from_worker(link);
    ASSERT_TRUE(wait_until([&] { return runs == 1; }));
    EXPECT_TRUE(on_gui);
    EXPECT_TRUE(link.alive());

    post_from_worker(link);   // queued, then the window goes first
    delete owner.frame;
    owner.frame = nullptr;
    EXPECT_FALSE(link.alive());
    post_from_worker(link);
    pump_events();
    EXPECT_EQ(runs, 1);

    // The last copy goes on a worker thread.
    std::thread([l = std::move(link)] {}).join();
    pump_events();
}
