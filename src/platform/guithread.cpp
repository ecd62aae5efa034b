#include "platform/guithread.h"
#include "platform/background.h"
#include "platform/guarded.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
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

// Every call's state changes under the registry's one lock; waiters share
// one condition (calls are few and rare).
struct waiting_gui_calls {
    bool ending = false;
    std::vector<std::shared_ptr<pending_gui_call>> waiting;
};
struct gui_call_registry {
    guarded<waiting_gui_calls> calls;
    std::condition_variable changed;
};

gui_call_registry& gui_calls()
{
    static gui_call_registry r;
    return r;
}

template <class Match>
void decline_waiting_gui_calls(gui_call_registry& r, const guarded<waiting_gui_calls>::handle& calls, Match match)
{
    bool any = false;
    for (const auto& call : calls->waiting) {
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
        auto calls = r.calls.locked();
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (!app || calls->ending)
            return false;
        calls->waiting.push_back(call);
        app->CallAfter([call, fn] {
            gui_call_registry& reg = gui_calls();
            {
                auto running = reg.calls.locked();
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
            auto ran = reg.calls.locked();
            call->failure = failure;
            call->now = pending_gui_call::state::ran;
            reg.changed.notify_all();
        });
    }
    auto calls = r.calls.locked();
    const auto settled = [&](const waiting_gui_calls&) {
        return call->now == pending_gui_call::state::ran || call->now == pending_gui_call::state::declined;
    };
    // The application may also go without having said it ends (a test's
    // toolkit torn down): then the queued call is gone with it.
    while (!calls.wait_for(r.changed, std::chrono::milliseconds(250), settled)) {
        if (!wxAppConsole::GetInstance() && call->now == pending_gui_call::state::queued)
            call->now = pending_gui_call::state::declined;
    }
    calls->waiting.erase(std::find(calls->waiting.begin(), calls->waiting.end(), call));
    if (call->now == pending_gui_call::state::declined)
        return false;
    if (call->failure)
        std::rethrow_exception(call->failure);
    return true;
}

void decline_gui_calls(const void* group)
{
    gui_call_registry& r = gui_calls();
    decline_waiting_gui_calls(r, r.calls.locked(), [group](const pending_gui_call& c) { return c.group == group; });
}

void begin_application_end()
{
    gui_call_registry& r = gui_calls();
    auto calls = r.calls.locked();
    calls->ending = true;
    decline_waiting_gui_calls(r, calls, [](const pending_gui_call&) { return true; });
}

void end_application_end()
{
    gui_calls().calls.locked()->ending = false;
}

bool application_ending()
{
    return gui_calls().calls.locked()->ending;
}

bool post_to_gui_thread(std::function<void()> fn)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return false;
    // CallAfter copies what it is given, here on the calling thread: the
    // work goes over in a holder instead, so that what it captures (a
    // window's weak reference, which the GUI thread keeps a list of) is never
    // copied or destroyed off the GUI thread; it is moved out and ends there.
    auto holder = std::make_shared<std::function<void()>>(std::move(fn));
    app->CallAfter([holder] {
        const std::function<void()> run = std::move(*holder);
        if (run)
            run();
    });
    return true;
}

}
