#include "support/guiprobe.h"

#include "support/guitest.h"

#include <wx/timer.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace testing_support {

namespace {

using clock = std::chrono::steady_clock;

// The time a thread has been ready to run but waited for a processor, as
// the scheduler counts it (the second figure of its schedstat); zero where
// the count is not kept, so that the whole gap then counts.
clock::duration waited_for_processor(const std::string& schedstat)
{
    unsigned long long on_processor = 0, waiting = 0;
    FILE* file = std::fopen(schedstat.c_str(), "re");
    if (!file)
        return {};
    const bool read = std::fscanf(file, "%llu %llu", &on_processor, &waiting) == 2;
    std::fclose(file);
    return read ? std::chrono::duration_cast<clock::duration>(std::chrono::nanoseconds(waiting)) : clock::duration{};
}

std::chrono::milliseconds whole_ms(clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d);
}

}

struct gui_thread_probe::ticker : wxTimer {
    // The GUI thread's own count: the probe is made there.
    const std::string schedstat = "/proc/self/task/" + std::to_string(::gettid()) + "/schedstat";
    clock::time_point started = clock::now();
    clock::time_point last = started;
    clock::duration waited_at_last = waited_for_processor(schedstat);
    int count = 0;

    // The longest gap, with when it began and its wait for a processor.
    struct gap {
        clock::duration held{};
        clock::time_point began{};
        clock::duration waited{};
    };
    gap longest;

    // The gap from the last firing to `now`, with the wait counted at now.
    gap since_last(clock::time_point now, clock::duration waited_now) const
    {
        const clock::duration waited = std::max(clock::duration{}, waited_now - waited_at_last);
        return {std::max(clock::duration{}, (now - last) - waited), last, waited};
    }

    void Notify() override
    {
        const auto now = clock::now();
        const clock::duration waited_now = waited_for_processor(schedstat);
        const gap g = since_last(now, waited_now);
        if (g.held > longest.held)
            longest = g;
        last = now;
        waited_at_last = waited_now;
        ++count;
    }

    gap longest_so_far() const
    {
        const gap open = since_last(clock::now(), waited_for_processor(schedstat));
        return open.held > longest.held ? open : longest;
    }
};

gui_thread_probe::gui_thread_probe() : ticker_(std::make_unique<ticker>())
{
    ticker_->Start(10);
}

gui_thread_probe::~gui_thread_probe()
{
    ticker_->Stop();
}

void gui_thread_probe::restart()
{
    ticker_->started = ticker_->last = clock::now();
    ticker_->waited_at_last = waited_for_processor(ticker_->schedstat);
    ticker_->longest = {};
    ticker_->count = 0;
}

void gui_thread_probe::watch_for(std::chrono::milliseconds span)
{
    // A pause by design: the probe measures the thread over a stretch of time.
    const auto end = clock::now() + span;
    wait_until([&] { return clock::now() >= end; }, int(span.count()) + 1000);
}

std::chrono::milliseconds gui_thread_probe::longest_gap() const
{
    return whole_ms(ticker_->longest_so_far().held);
}

std::string gui_thread_probe::longest_gap_account() const
{
    const ticker::gap g = ticker_->longest_so_far();
    return "the GUI thread was held " + std::to_string(whole_ms(g.held).count()) + " ms from " +
           std::to_string(whole_ms(g.began - ticker_->started).count()) + " ms on (and waited " +
           std::to_string(whole_ms(g.waited).count()) + " ms more for a processor)";
}

int gui_thread_probe::firings() const
{
    return ticker_->count;
}

}
