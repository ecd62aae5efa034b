#pragma once
// Handing work to the GUI thread and waiting for it, for threads that need a
// window (a question, a message, a dialog) before they can go on. This is the
// program's one way for a worker to ask the GUI thread and wait.
//
// Contract:
// - call_on_gui_thread(fn) queues fn to the GUI thread and returns once it
//   has run there; on the GUI thread itself it simply calls fn. What fn
//   throws is rethrown to the caller.
// - It returns false ("declined") and fn never runs when there is no
//   application, when the application has begun to end (see
//   begin_application_end), or when the call's group is declined while fn
//   still waits in the queue. A declined waiter is released at once: it never
//   waits for a loop that will not run its call. A fn already running is
//   waited for.
// - fn may capture the caller's locals by reference: when the call is
//   declined, the queued copy of fn is destroyed without being called.
#include <functional>

// Any thread.
bool call_on_gui_thread(const std::function<void()>& fn);

namespace platform {

// As call_on_gui_thread, with the call belonging to `group` (any address the
// caller chooses, e.g. the window that answers): decline_gui_calls(group)
// declines it while it waits.
bool call_on_gui_thread_in(const void* group, const std::function<void()>& fn);

// Declines every call of the group that has not started running. Any thread.
void decline_gui_calls(const void* group);

// The application begins to end: every call still waiting is declined, and
// later calls decline at once. The application calls it as it ends; tests
// call end_application_end() to go on afterwards. Any thread.
void begin_application_end();
void end_application_end();
bool application_ending();

}
