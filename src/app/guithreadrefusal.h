#pragma once
// The program's own check that no request is started on the GUI thread (it
// would hold every window until the server answered, up to the connect
// limit when the server cannot be reached): such a request is refused and
// nothing is sent (platform::set_gui_thread_request_hook). The seller hears
// of it once, from the refusal itself (platform::gui_thread_request_error:
// what was not done, in their words, as the "Exception" message of the
// handler that started it); this hook tells no one else, so no second box
// comes. For the program's maker it writes the address and the stack that
// started the request to the standard error.
#include <string>

// Writes the line naming `address` and the calling thread's stack to the
// standard error. The hook that install_gui_thread_request_refusal installs.
void log_gui_thread_request(const std::string& address);

// Installs the hook (the application's start does this, before the first
// window).
void install_gui_thread_request_refusal();
