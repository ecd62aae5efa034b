#include "platform/guithread.h"
#include "platform/background.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// One call of a worker, shared by the worker that waits and the copy queued
// to the GUI thread (which may outlive the wait when the call is declined).
struct pending_gui_call {
    enum class state { queued, running, ran, declined };
    state now = state::queued;
    const void* group = nullptr;
    std::exception_ptr failure;
};

// Every call's state changes under this one mutex; waiters share one
// condition (calls are few and rare).
struct gui_call_registry {
    std::mutex mutex;
    std::condition_variable changed;
    bool ending = false;
    std::vector<std::shared_ptr<pending_gui_call>> waiting;
};

gui_call_registry& gui_calls()
{
    static gui_call_registry r;
    return r;
}

// Under the registry's mutex.
template <class Match>
void decline_waiting_gui_calls(gui_call_registry& r, Match match)
{
    bool any = false;
    for (const auto& call : r.waiting) {
        if (call->now == pending_gui_call::state::queued && match(*call)) {
            call->now = pending_gui_call::state::declined;
            any = true;
        }
    }
    if (any)
        r.changed.notify_all();
}

}

bool call_on_gui_thread(const std::function<void()>& fn)
{
    return platform::call_on_gui_thread_in(nullptr, fn);
}

namespace platform {

bool call_on_gui_thread_in(const void* group, const std::function<void()>& fn)
{
    if (wxThread::IsMain()) {
        fn();
        return true;
    }
    gui_call_registry& r = gui_calls();
    auto call = std::make_shared<pending_gui_call>();
    call->group = group;
    {
        std::lock_guard lock(r.mutex);
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (!app || r.ending)
            return false;
        r.waiting.push_back(call);
        app->CallAfter([call, fn] {
            gui_call_registry& reg = gui_calls();
            {
                std::lock_guard running_lock(reg.mutex);
                if (call->now != pending_gui_call::state::queued)
                    return;   // declined meanwhile: its worker has gone on
                call->now = pending_gui_call::state::running;
            }
            std::exception_ptr failure;
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard ran_lock(reg.mutex);
            call->failure = failure;
            call->now = pending_gui_call::state::ran;
            reg.changed.notify_all();
        });
    }
    std::unique_lock lock(r.mutex);
    const auto settled = [&] {
        return call->now == pending_gui_call::state::ran || call->now == pending_gui_call::state::declined;
    };
    // The application may also go without having said it ends (a test's
    // toolkit torn down): then the queued call is gone with it.
    while (!r.changed.wait_for(lock, std::chrono::milliseconds(250), settled)) {
        if (!wxAppConsole::GetInstance() && call->now == pending_gui_call::state::queued)
            call->now = pending_gui_call::state::declined;
    }
    r.waiting.erase(std::find(r.waiting.begin(), r.waiting.end(), call));
    if (call->now == pending_gui_call::state::declined)
        return false;
    if (call->failure)
        std::rethrow_exception(call->failure);
    return true;
}

void decline_gui_calls(const void* group)
{
    gui_call_registry& r = gui_calls();
    std::lock_guard lock(r.mutex);
    decline_waiting_gui_calls(r, [group](const pending_gui_call& c) { return c.group == group; });
}

void begin_application_end()
{
    gui_call_registry& r = gui_calls();
    std::lock_guard lock(r.mutex);
    r.ending = true;
    decline_waiting_gui_calls(r, [](const pending_gui_call&) { return true; });
}

void end_application_end()
{
    gui_call_registry& r = gui_calls();
    std::lock_guard lock(r.mutex);
    r.ending = false;
}

bool application_ending()
{
    gui_call_registry& r = gui_calls();
    std::lock_guard lock(r.mutex);
    return r.ending;
}

bool post_to_gui_thread(std::function<void()> fn)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return false;
    app->CallAfter(std::move(fn));
    return true;
}

}
