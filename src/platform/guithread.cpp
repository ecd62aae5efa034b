#include "platform/guithread.h"
#include "platform/background.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

bool call_on_gui_thread(const std::function<void()>& fn)
{
    if (wxThread::IsMain()) {
        fn();
        return true;
    }
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return false;
    // Shared with the queued call, which may outlive this wait when the
    // application goes away first.
    struct state {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        std::exception_ptr failure;
    };
    auto s = std::make_shared<state>();
    app->CallAfter([s, fn] {
        std::exception_ptr failure;
        try {
            fn();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(s->mutex);
        s->failure = failure;
        s->done = true;
        s->changed.notify_all();
    });
    std::unique_lock lock(s->mutex);
    while (!s->changed.wait_for(lock, std::chrono::milliseconds(250), [&] { return s->done; })) {
        if (!wxAppConsole::GetInstance())
            return false;
    }
    if (s->failure)
        std::rethrow_exception(s->failure);
    return true;
}

namespace platform {

bool post_to_gui_thread(std::function<void()> fn)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return false;
    app->CallAfter(std::move(fn));
    return true;
}

}
