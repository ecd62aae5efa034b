// The GUI-thread probe counts the time the thread was held, by work on a
// processor or by a wait for anything else (a reply, a lock, a sleep), and
// leaves out the time the thread was ready to run but the machine gave it
// no processor: a loaded machine is no fault of the program's.
#include "support/guiprobe.h"
#include "support/guitest.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testing_support::gui_thread_probe;
using testing_support::pump_events;

namespace {

using clock_type = std::chrono::steady_clock;

std::chrono::nanoseconds thread_processor_time()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The GUI thread on one processor with a thread of a real-time class that
// spins there for `span`: the GUI thread, ready to run, gets the processor
// only in the share the kernel keeps for other work. False (and the GUI
// thread as it was) when no thread of that class can be had here.
class processor_taken {
public:
    explicit processor_taken(std::chrono::milliseconds span)
    {
        if (pthread_getaffinity_np(pthread_self(), sizeof(before_), &before_) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) != 0)
            return;
        pinned_ = true;
        std::promise<bool> started;
        auto taken = started.get_future();
        spinner_ = std::thread([one, span, &started] {
            const sched_param realtime{1};
            const bool ready = pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0 &&
                               pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime) == 0;
            started.set_value(ready);
            if (!ready)
                return;
            const auto end = clock_type::now() + span;
            while (clock_type::now() < end) {
            }
        });
        made_ = taken.get();
    }
    ~processor_taken()
    {
        if (spinner_.joinable())
            spinner_.join();
        if (pinned_)
            pthread_setaffinity_np(pthread_self(), sizeof(before_), &before_);
    }
    processor_taken(const processor_taken&) = delete;
    processor_taken& operator=(const processor_taken&) = delete;
    bool made() const { return made_; }

private:
    cpu_set_t before_{};
    bool pinned_ = false;
    bool made_ = false;
    std::thread spinner_;
};

// Pumps for `span`; the longest time between two rounds of the pump.
clock_type::duration pump_for(std::chrono::milliseconds span)
{
    const auto end = clock_type::now() + span;
    auto last = clock_type::now();
    clock_type::duration longest{};
    while (last < end) {
        pump_events();
        std::this_thread::sleep_for(5ms);
        const auto now = clock_type::now();
        longest = std::max(longest, now - last);
        last = now;
    }
    return longest;
}

}

TEST(GuiThreadProbe, CountsTheThreadHeldButNotItsWaitForAProcessor)
{
    struct row {
        const char* name;
        std::function<void()> hold;
    };
    const std::vector<row> held{
        {"asleep, as a wait for a reply or a lock", [] { std::this_thread::sleep_for(1200ms); }},
        {"working on a processor",
         [] {
             const auto end = thread_processor_time() + 1200ms;
             while (thread_processor_time() < end) {
             }
         }},
    };
    for (const row& r : held) {
        SCOPED_TRACE(r.name);
        gui_thread_probe probe;
        pump_for(50ms);
        r.hold();
        pump_for(50ms);
        EXPECT_GE(probe.longest_gap(), 1100ms) << probe.longest_gap_account();
    }

    SCOPED_TRACE("ready to run, but the processor taken by other work");
    gui_thread_probe probe;
    clock_type::duration kept_from_processor{};
    {
        processor_taken taken(2500ms);
        if (!taken.made())
            GTEST_SKIP() << "no thread of a real-time class can be had here";
        kept_from_processor = pump_for(2500ms);
    }
    pump_for(50ms);
    // The thread went without a processor for most of a second at a time
    // (the kernel keeps a twentieth of each second for other work).
    ASSERT_GE(kept_from_processor, 500ms) << "the spinner never kept the GUI thread from its processor";
    EXPECT_LT(probe.longest_gap(), 300ms) << probe.longest_gap_account();
}
