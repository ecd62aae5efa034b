#pragma once
// A waitable event with the two behaviours of the download gates: an
// auto-reset event lets one waiter through per set() (a gate that one caller
// takes and gives back, from any thread); a manual-reset event stays set and
// lets every waiter through.
#include "platform/guarded.h"

#include <chrono>
#include <condition_variable>
#include <utility>

class wait_event {
public:
    wait_event(bool manual_reset, bool signalled) : manual_(manual_reset), set_(std::in_place, signalled) {}
    wait_event(const wait_event&) = delete;
    wait_event& operator=(const wait_event&) = delete;

    void set()
    {
        *set_.locked() = true;
        if (manual_)
            cv_.notify_all();
        else
            cv_.notify_one();
    }

    void reset() { *set_.locked() = false; }

    // Waits until set; an auto-reset event is taken (reset) by the waiter it lets through.
    void wait()
    {
        auto set = set_.locked();
        set.wait(cv_, [](bool now) { return now; });
        if (!manual_)
            *set = false;
    }

    // As wait(), giving up after the time-out; true when the event was set.
    template <class Rep, class Period>
    bool wait_for(std::chrono::duration<Rep, Period> timeout)
    {
        auto set = set_.locked();
        if (!set.wait_for(cv_, timeout, [](bool now) { return now; }))
            return false;
        if (!manual_)
            *set = false;
        return true;
    }

    bool is_set() const { return set_.copy(); }

private:
    const bool manual_;
    mutable guarded<bool> set_;
    std::condition_variable cv_;
};
