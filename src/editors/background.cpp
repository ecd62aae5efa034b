/*
 * Keeps a process-wide count of detached worker threads, so wait_for_background_work can block
 * until the count reaches zero. run_in_background counts a thread before starting it. The thread
 * runs work, then posts either its continuation or a failure call to the GUI thread through
 * CallAfter. It then uncounts itself and wakes waiters at zero.
 */
#include "editors/background.h"

#include "platform/handlerexceptions.h"

#include <wx/app.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct running_work {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

running_work& running()
{
    // Function-local static: created once, on first use, with thread-safe initialisation.
    static running_work r;
    return r;
}

}

void wait_for_background_work()
{
    running_work& r = running();
    std::unique_lock lock(r.mutex);
    r.ended.wait(lock, [&r] { return r.count == 0; });
}

void run_in_background(std::weak_ptr<bool> alive, std::function<std::function<void()>()> work,
                       std::function<void(const std::string&)> failed)
{
    {
        std::lock_guard lock(running().mutex);
        // Counted before the thread starts, so a wait issued right after this call cannot miss it.
        ++running().count;
    }
    std::thread([alive = std::move(alive), work = std::move(work), failed = std::move(failed)] {
        std::function<void()> then;
        try {
            then = work();
        } catch (...) {
            // The exception text is taken on the worker thread; failed runs later on the GUI
            // thread, and only if set.
            then = [failed, text = platform::current_exception_text()] {
                if (failed)
                    failed(text);
            };
        }
        // Without an application, nothing is posted, but the count is still decremented below.
        if (wxTheApp)
            wxTheApp->CallAfter([alive, then] {
                const auto flag = alive.lock();
                // The flag is checked when the call runs on the GUI thread, not when it was
                // posted.
                if (flag && *flag)
                    then();
            });
        running_work& r = running();
        std::lock_guard lock(r.mutex);
        // The decrement follows the posting, so a waiter resumes only after the continuation is
        // queued.
        if (--r.count == 0)
            r.ended.notify_all();
    }).detach();
}
