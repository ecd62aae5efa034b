/*
 * Runs work off the GUI thread, either through the runner installed with set_background_runner or
 * on a detached thread of its own. That thread holds a busy cursor while it runs and shows any
 * exception as an error notice. runner_mutex guards the installed runner.
 */
#include "settings/backgroundwork.h"

#include "platform/notices.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <mutex>
#include <thread>

namespace {

std::mutex runner_mutex;
background_runner installed;

void report(const char* what)
{
    platform::notice n;
    n.kind = platform::notice_kind::process_failure;
    n.text = what;
    n.error_icon = true;
    platform::show_notice(std::move(n));
}

void run_on_thread(std::function<void()> work)
{
    wxBeginBusyCursor();
    std::thread([work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            report(e.what());
        } catch (...) {
            report("Unknown failure.");
        }
        // The busy cursor begun on the calling thread ends on the GUI thread, one end for each
        // begin.
        if (wxTheApp)
            wxTheApp->CallAfter([] { wxEndBusyCursor(); });
    }).detach();
}

}

void run_in_background(std::function<void()> work)
{
    // The runner is copied under the lock and called outside it, so a runner may itself call
    // run_in_background or set_background_runner without deadlock.
    background_runner runner;
    {
        std::lock_guard lock(runner_mutex);
        runner = installed;
    }
    if (runner)
        runner(std::move(work));
    else
        run_on_thread(std::move(work));
}

background_runner set_background_runner(background_runner runner)
{
    std::lock_guard lock(runner_mutex);
    // An empty runner brings back threads of this file's own.
    std::swap(installed, runner);
    return runner;
}
