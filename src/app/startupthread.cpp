#include "app/startupthread.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

#include <exception>
#include <memory>
#include <thread>

bool run_beside_event_loop(const std::function<bool()>& work)
{
    wxGUIEventLoop loop;
    bool result = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            result = work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs in the loop below (the queue keeps it until the loop runs).
        wxTheApp->CallAfter([&loop] { loop.ScheduleExit(); });
    });
    loop.Run();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}
