#pragma once
// The GUI thread's queue, and the count of work running off it (see
// platform/offthread.h for running one-shot work).
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace platform {

// Queues fn to the GUI thread; false (fn dropped) when there is no
// application. Any thread.
bool post_to_gui_thread(std::function<void()> fn);

// Waits until every piece of work started so far has ended (its outcome may
// still be queued for the GUI thread). Tests, between one case and the next.
void wait_for_background_work();
// The same for at most `limit`; true when every piece had ended (the
// program's end, which does not wait for ever).
bool wait_for_background_work(std::chrono::milliseconds limit);

// True when no work is running (tests pump the GUI thread until it is, when
// the work may itself wait for the GUI thread).
bool background_work_idle();

// The count behind wait_for_background_work (run_off_gui_thread keeps it).
void background_work_started();
void background_work_ended();

}
