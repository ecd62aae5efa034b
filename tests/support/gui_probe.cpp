#include "support/guiprobe.h"

#include "support/guitest.h"

#include <wx/timer.h>

#include <algorithm>

namespace testing_support {

struct gui_thread_probe::ticker : wxTimer {
    using clock = std::chrono::steady_clock;
    clock::time_point last = clock::now();
    clock::duration longest{};
    int count = 0;

    void Notify() override
    {
        const auto now = clock::now();
        longest = std::max(longest, now - last);
        last = now;
        ++count;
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
    ticker_->last = ticker::clock::now();
    ticker_->longest = {};
    ticker_->count = 0;
}

void gui_thread_probe::watch_for(std::chrono::milliseconds span)
{
    // A pause by design: the probe measures the thread over a stretch of time.
    const auto end = std::chrono::steady_clock::now() + span;
    wait_until([&] { return std::chrono::steady_clock::now() >= end; }, int(span.count()) + 1000);
}

std::chrono::milliseconds gui_thread_probe::longest_gap() const
{
    const auto since_last = ticker::clock::now() - ticker_->last;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::max(ticker_->longest, since_last));
}

int gui_thread_probe::firings() const
{
    return ticker_->count;
}

}
