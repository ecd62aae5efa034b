#pragma once
// Start-up runs on a thread of its own while the GUI thread keeps an event
// loop going, so that windows repaint and answer while start-up waits for the
// servers. Whatever start-up shows runs on the GUI thread, and start-up waits
// for it there.
#include <functional>

// Runs work on a new thread while the calling (GUI) thread runs an event
// loop; returns work's result once it has ended, or rethrows what it threw.
bool run_beside_event_loop(const std::function<bool()>& work);

// Runs fn on the GUI thread and returns when it has; on the GUI thread itself
// it simply calls fn. What fn throws is rethrown to the caller.
void call_on_gui_thread(const std::function<void()>& fn);
