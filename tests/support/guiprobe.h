#pragma once
// Whether the GUI thread stays free while the program waits for something:
// a timer on the GUI thread fires every 10 ms while the test pumps events,
// and the probe keeps the longest time between two firings that the thread
// was held: working on a processor, or waiting for anything but a processor
// (a reply, a lock, the disk, a sleep). Work that holds the GUI thread (a
// request, a print job, a decode) shows as a long gap. The time the thread
// was ready to run but the machine gave it no processor (the scheduler's
// count of it) is not the program's and is left out: on a machine loaded
// many times over its cores a free GUI thread building a window waits for a
// processor for seconds (nine tenths of a 4.5 s gap seen).
//
//   gui_thread_probe probe;
//   open_the_editor();                               // may block the thread
//   ASSERT_TRUE(wait_until([&] { return server.waiting() == 1; }));
//   probe.watch_for(std::chrono::milliseconds(300));   // pumps meanwhile
//   EXPECT_LT(probe.longest_gap(), gui_thread_probe::answering_gap);
#include <chrono>
#include <memory>
#include <string>

namespace testing_support {

class gui_thread_probe {
public:
    // The longest gap of a thread that answers. On a quiet machine a free
    // GUI thread's gaps stay near the timer's 10 ms; the sanitizers make a
    // window's building take its hundreds of milliseconds on a processor.
    // A thread held by a request shows a gap as long as the hold: the
    // stalled server holds for four times this before it answers on its
    // own, so only a fault passes it.
    static constexpr std::chrono::milliseconds answering_gap{5000};

    gui_thread_probe();    // starts the timer; GUI thread
    ~gui_thread_probe();

    // Forgets what was measured so far (work the test itself did on the
    // thread, such as making a window).
    void restart();
    // Pumps events for this long (firings counted meanwhile).
    void watch_for(std::chrono::milliseconds span);
    // The longest time between two firings, or between the last firing
    // and now, since the probe started, less the time the GUI thread waited
    // for a processor meanwhile.
    std::chrono::milliseconds longest_gap() const;
    // The longest gap, when it began (since the probe started or restarted)
    // and the time left out of it as waiting for a processor, in a line for
    // a failure's message.
    std::string longest_gap_account() const;
    int firings() const;

private:
    struct ticker;
    std::unique_ptr<ticker> ticker_;
};

}
