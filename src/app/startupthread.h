#pragma once
// Start-up runs on a thread of its own while the GUI thread keeps an event
// loop going, so that windows repaint and answer while start-up waits for the
// servers. Whatever start-up shows runs on the GUI thread, and start-up waits
// for it there.
#include "platform/guithread.h"

#include <functional>

// Runs work on a new thread while the calling (GUI) thread runs an event
// loop; returns work's result once it has ended, or rethrows what it threw.
bool run_beside_event_loop(const std::function<bool()>& work);

