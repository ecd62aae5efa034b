#include "app/startupthread.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

#include <exception>
#include <future>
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

void call_on_gui_thread(const std::function<void()>& fn)
{
    if (wxIsMainThread()) {
        fn();
        return;
    }
    // The GUI thread holds the promise until it is quite done with it.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> answer = done->get_future();
    wxTheApp->CallAfter([&fn, done] {
        try {
            fn();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    answer.get();
}
