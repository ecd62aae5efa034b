// A value that records where its copies end: handed to work that must keep
// what it holds of a window (a weak reference, a picture's shared data) on
// the GUI thread, it says whether it was copied on the way, whether it ran
// there, and whether any copy ended on another thread.
#pragma once

#include <wx/thread.h>

#include <atomic>
#include <memory>
#include <utility>

namespace testing_support {

struct thread_witness {
    struct seen {
        std::atomic<int> copies{0};          // copies made (moves are not copies)
        std::atomic<int> live{0};            // copies not yet ended
        std::atomic<bool> ended{false};      // a copy ended
        std::atomic<int> ended_off_gui{0};   // copies that ended off the GUI thread
        std::atomic<bool> ran_on_gui{false};
    };
    std::shared_ptr<seen> s;
    bool live = true;

    explicit thread_witness(std::shared_ptr<seen> state) : s(std::move(state)) { ++s->live; }
    thread_witness(const thread_witness& o) : s(o.s), live(o.live)
    {
        ++s->copies;
        if (live)
            ++s->live;
    }
    thread_witness(thread_witness&& o) noexcept : s(o.s), live(o.live) { o.live = false; }
    thread_witness& operator=(const thread_witness&) = delete;
    thread_witness& operator=(thread_witness&&) = delete;
    ~thread_witness()
    {
        if (!live)
            return;
        if (!wxThread::IsMain())
            ++s->ended_off_gui;
        --s->live;
        s->ended = true;
    }
    void operator()() const { s->ran_on_gui = wxThread::IsMain(); }
};

}
