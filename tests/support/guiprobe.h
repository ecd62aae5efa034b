#pragma once
// Whether the GUI thread stays free while the program waits for something:
// a timer on the GUI thread fires every 10 ms while the test pumps events,
// and the probe keeps the longest time between two firings. Work that holds
// the GUI thread (a request, a print job, a decode) shows as a long gap.
//
//   gui_thread_probe probe;
//   open_the_editor();                               // may block the thread
//   ASSERT_TRUE(wait_until([&] { return server.waiting() == 1; }));
//   probe.watch_for(std::chrono::milliseconds(300));   // pumps meanwhile
//   EXPECT_LT(probe.longest_gap(), gui_thread_probe::answering_gap);
#include <chrono>
#include <memory>

namespace testing_support {

class gui_thread_probe {
public:
    // The longest gap of a thread that answers. On a quiet machine a free
    // GUI thread's gaps stay near the timer's 10 ms; on a machine loaded
    // several times over its cores the scheduler and the sanitizers can
    // delay a firing by well over a second (1.6 s seen). A thread held by a
    // request shows a gap as long as the hold: the stalled server holds for
    // four times this before it answers on its own, so only a fault passes it.
    static constexpr std::chrono::milliseconds answering_gap{5000};

    gui_thread_probe();    // starts the timer; GUI thread
    ~gui_thread_probe();

    // Forgets what was measured so far (work the test itself did on the
    // thread, such as making a window).
    void restart();
    // Pumps events for this long (firings counted meanwhile).
    void watch_for(std::chrono::milliseconds span);
    // The longest time between two firings, or between the last firing
    // and now, since the probe started.
    std::chrono::milliseconds longest_gap() const;
    int firings() const;

private:
    struct ticker;
    std::unique_ptr<ticker> ticker_;
};

}
