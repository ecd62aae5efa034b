#pragma once
// Work that must not hold up the GUI thread (a request to a server, a file
// to read), with its outcome handed back to the GUI thread.
//
//   run_in_background<std::string>(
//       [] { return AuthorizedRequest("/nextnumber", true).send(); },
//       [weak] { return !weak.expired(); },            // asked on the GUI thread
//       [this](std::string reply) { ... },             // GUI thread, only while alive
//       [this](const std::string& error) { ... });     // GUI thread, only while alive
//
// The work runs on a detached thread of its own; it must not touch windows
// and must own (copy) everything it reads. When the application is already
// ending, the outcome is dropped.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace platform {

// Queues fn to the GUI thread; false (fn dropped) when there is no
// application. Any thread.
bool post_to_gui_thread(std::function<void()> fn);

// Waits until every piece of work started so far has ended (its outcome may
// still be queued for the GUI thread). Tests, between one case and the next.
void wait_for_background_work();

// The count behind wait_for_background_work (run_in_background keeps it).
void background_work_started();
void background_work_ended();

// The text of the exception in flight (inside a catch block).
std::string background_failure_text();

template <class T>
void run_in_background(std::function<T()> work, std::function<bool()> alive, std::function<void(T)> done,
                       std::function<void(const std::string& error)> failed)
{
    background_work_started();
    std::thread([work = std::move(work), alive = std::move(alive), done = std::move(done),
                 failed = std::move(failed)]() mutable {
        auto result = std::make_shared<T>();
        auto error = std::make_shared<std::string>();
        bool ok = true;
        try {
            *result = work();
        } catch (...) {
            ok = false;
            *error = background_failure_text();
        }
        post_to_gui_thread([ok, result, error, alive = std::move(alive), done = std::move(done),
                            failed = std::move(failed)] {
            if (alive && !alive())
                return;
            if (ok) {
                if (done)
                    done(std::move(*result));
            } else if (failed) {
                failed(*error);
            }
        });
        background_work_ended();
    }).detach();
}

}
