#pragma once
// Handing work to the GUI thread and waiting for it, for threads that need a
// window (a question, a message) before they can go on.
#include <functional>

// Runs fn on the GUI thread and returns when it has; on the GUI thread itself
// it simply calls fn. What fn throws is rethrown to the caller. Returns false,
// and fn never runs, when there is no application or the application ends
// before fn ran.
bool call_on_gui_thread(const std::function<void()>& fn);
