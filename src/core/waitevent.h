#pragma once
// A waitable event with the two behaviours of the download gates: an
// auto-reset event lets one waiter through per set() (a gate that one caller
// takes and gives back, from any thread); a manual-reset event stays set and
// lets every waiter through.
#include <chrono>
#include <condition_variable>
#include <mutex>

class wait_event {
public:
    wait_event(bool manual_reset, bool signalled) : manual_(manual_reset), set_(signalled) {}
    wait_event(const wait_event&) = delete;
    wait_event& operator=(const wait_event&) = delete;

    void set()
    {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        if (manual_)
            cv_.notify_all();
        else
            cv_.notify_one();
    }

    void reset()
    {
        std::lock_guard lock(mutex_);
        set_ = false;
    }

    // Waits until set; an auto-reset event is taken (reset) by the waiter it lets through.
    void wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return set_; });
        if (!manual_)
            set_ = false;
    }

    // As wait(), giving up after the time-out; true when the event was set.
    template <class Rep, class Period>
    bool wait_for(std::chrono::duration<Rep, Period> timeout)
    {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [this] { return set_; }))
            return false;
        if (!manual_)
            set_ = false;
        return true;
    }

    bool is_set() const
    {
        std::lock_guard lock(mutex_);
        return set_;
    }

private:
    const bool manual_;
    bool set_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
};
