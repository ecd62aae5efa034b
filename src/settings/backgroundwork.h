#pragma once
// Work of the inventory and history dialogs that waits on eBay (item lookups,
// item tags) runs off the GUI thread, under a busy cursor until it ends.
// Its results come back to a window only through that window's guard.
#include <functional>

using background_runner = std::function<void(std::function<void()> work)>;

// Runs work on a thread of its own. The busy cursor is shown from the call
// until the work has ended, whichever way. What the work throws is shown as
// a notice. GUI thread.
void run_in_background(std::function<void()> work);

// Replaces how work is run (tests keep it to run later, or run it at once);
// an empty runner restores the thread. Returns the previous one.
background_runner set_background_runner(background_runner runner);
