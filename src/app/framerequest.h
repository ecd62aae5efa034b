#pragma once
// A request of a page that runs off the GUI thread: work() runs on a thread
// of its own while the window shows the busy cursor; its result goes to
// done() on the GUI thread, only while the window is alive. What work() or
// done() throws reaches the main loop there, which shows it (caption
// "Exception"); the page in view stays as it was. work() must touch no
// window and hold no window lock. GUI thread.
#include "app/mainframe.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

template <class T>
void run_off_gui_thread(std::shared_ptr<frame_guard> guard, std::function<T()> work,
                        std::function<void(mainframe&, T&)> done)
{
    wxBeginBusyCursor();
    std::thread([guard = std::move(guard), work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<T>();
        std::exception_ptr error;
        try {
            *result = work();
        } catch (...) {
            error = std::current_exception();
        }
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (!app)
            return;
        app->CallAfter([guard = std::move(guard), done = std::move(done), result, error] {
            wxEndBusyCursor();
            if (!guard->alive || !guard->window)
                return;
            if (error)
                std::rethrow_exception(error);
            done(*guard->window, *result);
        });
    }).detach();
}
