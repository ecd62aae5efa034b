#include "platform/offthread.h"

#include "platform/handlerexceptions.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <thread>

namespace platform::off_thread_detail {

struct owner_watch {
    wxWeakRef<wxWindow> owner;
    bool has_owner = false;
    bool busy_cursor = false;

    bool alive() const { return !has_owner || owner; }
};

namespace {

// The weak reference registers with its window, so it goes on the GUI
// thread, wherever its last holder lets it go.
std::shared_ptr<owner_watch> make_owner_watch()
{
    return std::shared_ptr<owner_watch>(new owner_watch, [](owner_watch* w) {
        if (wxThread::IsMain() || !post_to_gui_thread([w] { delete w; }))
            delete w;
    });
}

}

std::shared_ptr<owner_watch> watch_owner(wxWindow* owner, const off_thread_options& options)
{
    auto watch = make_owner_watch();
    watch->owner = owner;
    watch->has_owner = owner != nullptr;
    watch->busy_cursor = options.busy_cursor;
    if (options.busy_cursor)
        wxBeginBusyCursor();
    return watch;
}

void start_thread(std::function<void()> body)
{
    background_work_started();
    std::thread(std::move(body)).detach();
}

namespace {

std::string off_thread_error_text(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return current_exception_text();
    }
}

// Ends the busy cursor however the outcome is handled.
struct off_thread_busy_end {
    bool on;
    ~off_thread_busy_end()
    {
        if (on)
            wxEndBusyCursor();
    }
};

}

void hand_back(std::shared_ptr<owner_watch> watch, std::exception_ptr error, std::function<void()> ok,
               std::function<void(const std::string&)> failed)
{
    post_to_gui_thread([watch = std::move(watch), error, ok = std::move(ok), failed = std::move(failed)] {
        off_thread_busy_end busy{watch->busy_cursor};
        // An outage's failure has been told by the outage place.
        const bool told = told_as_outage(error);
        if (!watch->alive()) {
            if (error && !told) {
                notice n;
                n.text = off_thread_error_text(error);
                n.caption = "Exception";
                n.error_icon = true;
                show_notice(std::move(n));
            }
            return;
        }
        if (!error) {
            if (ok)
                ok();
        } else if (failed) {
            const outage_detail::told_scope scope(told);
            failed(off_thread_error_text(error));
        } else if (!told) {
            std::rethrow_exception(error);
        }
    });
    background_work_ended();
}

}

namespace platform {

window_link::window_link(wxWindow* owner) : watch_(off_thread_detail::watch_owner(owner, {})) {}

bool window_link::post(std::function<void()> fn) const
{
    if (!watch_)
        return false;
    return post_to_gui_thread([watch = watch_, fn = std::move(fn)] {
        if (watch->alive())
            fn();
    });
}

bool window_link::alive() const
{
    return watch_ && watch_->alive();
}

void run_in_background(std::function<void()> work)
{
    off_thread_detail::start_thread([work = std::move(work)] {
        work();
        background_work_ended();
    });
}

}
