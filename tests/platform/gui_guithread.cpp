// A worker asking the GUI thread and waiting: the call runs there, and a
// call still waiting when it is declined (its group, or the application
// beginning to end) releases the worker without ever running. Work a worker
// posts without waiting is never copied and ends on the GUI thread.
#include "platform/background.h"
#include "platform/guithread.h"

#include "support/guitest.h"
#include "support/threadwitness.h"
#include "support/waiting.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

using testing_support::pump_events;
using testing_support::thread_witness;
using testing_support::wait_until;

namespace {

bool gui_call_ended(const std::future<bool>& f)
{
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Starts a worker that asks the GUI thread to run `fn`, and waits (without
// running the GUI thread's queue) until its call is queued.
std::future<bool> queued_worker_call(const void* group, std::function<void()> fn)
{
    auto call = std::async(std::launch::async, [group, fn] { return platform::call_on_gui_thread_in(group, fn); });
    EXPECT_TRUE(testing_support::eventually([] { return wxTheApp->HasPendingEvents(); }))
        << "the worker's call was never queued";
    return call;
}

struct ending_reset {
    ~ending_reset() { platform::end_application_end(); }
};

}

TEST(GuiThreadCall, AWorkersCallRunsOnTheGuiThreadAndItsFailureReachesTheWorker)
{
    std::atomic<bool> ran_on_gui{false};
    auto call = std::async(std::launch::async, [&] { return call_on_gui_thread([&] { ran_on_gui = wxThread::IsMain(); }); });
    ASSERT_TRUE(wait_until([&] { return gui_call_ended(call); }));
    EXPECT_TRUE(call.get());
    EXPECT_TRUE(ran_on_gui);

    auto failing = std::async(std::launch::async, [] {
        try {
            call_on_gui_thread([] { throw std::runtime_error("dialog failed"); });
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("nothing thrown");
    });
    ASSERT_TRUE(wait_until([&] { return failing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(failing.get(), "dialog failed");
}

TEST(GuiThreadCall, AWorkerWaitingWhenTheApplicationBeginsToEndIsReleasedAndTheCallNeverRuns)
{
    ending_reset reset;
    std::atomic<bool> ran{false};
    auto call = queued_worker_call(nullptr, [&] { ran = true; });
    // Nothing runs the GUI thread's queue: only the end releases the worker.
    platform::begin_application_end();
    ASSERT_EQ(call.wait_for(testing_support::fault_deadline), std::future_status::ready);
    EXPECT_FALSE(call.get());
    pump_events();
    EXPECT_FALSE(ran);

    // Once ending, a call is declined at once.
    auto later = std::async(std::launch::async, [&] { return call_on_gui_thread([&] { ran = true; }); });
    ASSERT_EQ(later.wait_for(testing_support::fault_deadline), std::future_status::ready);
    EXPECT_FALSE(later.get());
    pump_events();
    EXPECT_FALSE(ran);
}

TEST(GuiThreadCall, DecliningAGroupReleasesOnlyItsWaitingCalls)
{
    int group_a = 0, group_b = 0;
    std::atomic<bool> a_ran{false}, b_ran{false};
    auto a = queued_worker_call(&group_a, [&] { a_ran = true; });
    auto b = std::async(std::launch::async, [&] { return platform::call_on_gui_thread_in(&group_b, [&] { b_ran = true; }); });
    platform::decline_gui_calls(&group_a);
    ASSERT_EQ(a.wait_for(testing_support::fault_deadline), std::future_status::ready);
    EXPECT_FALSE(a.get());
    ASSERT_TRUE(wait_until([&] { return gui_call_ended(b); }));
    EXPECT_TRUE(b.get());
    EXPECT_TRUE(b_ran);
    EXPECT_FALSE(a_ran);
}

TEST(GuiThreadCall, WorkPostedFromAWorkerIsNeverCopiedAndEndsOnTheGuiThread)
{
    auto seen = std::make_shared<thread_witness::seen>();
    std::thread worker([seen] { EXPECT_TRUE(platform::post_to_gui_thread(std::function<void()>(thread_witness(seen)))); });
    worker.join();
    ASSERT_TRUE(wait_until([&] { return seen->ended.load(); }));
    EXPECT_TRUE(seen->ran_on_gui);
    EXPECT_EQ(seen->copies, 0) << "the work was copied on its way";
    EXPECT_EQ(seen->ended_off_gui, 0) << "the work ended off the GUI thread";
}

// The program's end deletes what is still queued for the GUI thread unrun:
// the work goes with it there, never on the thread that posted it.
TEST(GuiThreadCall, WorkDeletedUnrunAtTheEndEndsOnTheGuiThread)
{
    auto seen = std::make_shared<thread_witness::seen>();
    std::thread worker([seen] { EXPECT_TRUE(platform::post_to_gui_thread(std::function<void()>(thread_witness(seen)))); });
    worker.join();
    ASSERT_TRUE(wxTheApp->HasPendingEvents());
    wxTheApp->DeletePendingEvents();
    EXPECT_TRUE(seen->ended);
    EXPECT_FALSE(seen->ran_on_gui) << "deleted work ran";
    EXPECT_EQ(seen->copies, 0) << "the work was copied on its way";
    EXPECT_EQ(seen->ended_off_gui, 0) << "the work ended off the GUI thread";
}
