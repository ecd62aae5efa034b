#pragma once
// What an event handler throws ends neither its window nor the program: the
// loop that ran the handler tells the user and goes on with the next event.
// This covers handlers of toolkit events (clicks, keys, menus, timers),
// queued calls (CallAfter, wxQueueEvent) and idle handlers, in the main loop
// and in every modal loop. The toolkit sends only the first kind to
// wxApp::OnExceptionInMainLoop by itself; queued calls and idle handlers
// would otherwise unwind the whole main loop and end the program.
#include <wx/app.h>

#include <string>

namespace platform {

// The text of the exception in flight (its what() for a std::exception,
// "Unknown error." otherwise). Call only inside a catch block.
std::string current_exception_text();

// An application object whose loops survive handler exceptions. Each one goes
// to report_handler_exception(); the event or call that threw counts as
// handled and what was queued after it still runs.
class guarded_app : public wxApp {
public:
    bool OnExceptionInMainLoop() override;
    void ProcessPendingEvents() override;
    bool ProcessIdle() override;

protected:
    // Called inside the catch block of each handler exception. Shows the
    // text in a message box with the caption "Exception" and returns when the
    // user closed it.
    virtual void report_handler_exception();
};

}
