#pragma once
// One-shot work off the GUI thread, and its outcome back on the GUI thread
// only while the window that asked for it lives. This is the one way the
// program runs a request, a print job or a decode for a window; long-lived
// workers (uploads, the camera, the servers, the thumbnail pool, the picture
// queue) have their own documented way back.
//
//   platform::run_off_gui_thread<std::string>(
//       this,                                                    // the owner
//       [] { return AuthorizedRequest("/nextnumber", true).send(); },
//       [this](std::string& reply) { stock_->SetValue(reply); });
//
// Contract:
// - work() runs on a thread of its own. It must touch no window, hold no
//   window lock and own (copy) everything it reads.
// - done(result) runs on the GUI thread, only while `owner` still exists:
//   the owner is watched through a wxWeakRef, which the toolkit clears as
//   the window is destroyed. This is the program's one "is the window still
//   there" check. A null owner means the work belongs to the application:
//   done() runs while the application does.
// - One error policy. What work() throws is taken to the GUI thread:
//   - to failed(text) when the caller gave one and the owner lives;
//   - otherwise it is rethrown there, so the main loop's handler-exception
//     report shows it (a message box with the caption "Exception") and the
//     page stays as it was;
//   - when the owner is gone by then, the text still reaches the user, as a
//     notice with the caption "Exception".
//   A platform::unreachable_error (platform/outages.h) is told by the
//   press's one word (platform::press_word): the outage's notice when the
//   outage began in this work (held until now), else one line. It goes to
//   failed() with platform::failure_already_told() true (the handler's boxes
//   answered unseen, its notices dropped; it may add to the word or take it,
//   add_to_press_word, take_press_word), and the word is shown when failed()
//   returns; it is never rethrown (options.asked: when false, the line of an
//   outage told before is not shown). An outage that began in work that did
//   not fail with it is told as the outcome is handed back.
//   What done() or failed() throw reaches the main loop's report the same
//   way. No error is dropped while the application runs.
// - options.busy_cursor: the busy cursor shows from the call until the
//   outcome was handled on the GUI thread (or dropped).
//   options.busy_window: the same over that window alone (a page's own work:
//   the rest of the program stays as it is), while the window lives, and
//   gone before done() or failed() runs (they may ask or tell). For a
//   wait that is not one piece of work (a page waiting for a long-lived
//   worker's queue), window_busy_cursor below shows the same cursor. Holders
//   over one window count: its cursor goes with the last of them.
// - Work not yet handed back counts for wait_for_background_work(). When the
//   application has ended before the outcome could be queued, it is dropped.
// - done(), failed() and the result end on the GUI thread (they may hold a
//   window's weak reference, or share a picture with a window), run or not,
//   while the main loop runs; once the application began to end (its
//   windows gone), those that will not run end where the work did, for what
//   they hold may end a wait of the end's on the GUI thread.
// The call: GUI thread.
#include "platform/background.h"
#include "platform/outages.h"

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

class wxWindow;

namespace platform {

struct off_thread_options {
    bool busy_cursor = false;
    wxWindow* busy_window = nullptr;
    // The seller asked for the work (a press): its failure in an outage told
    // before is one line. False for work the program starts by itself (a
    // lookup as the seller types), whose failure then says nothing more.
    bool asked = true;
};

// Work the program owns that hands nothing back to a window (a save queue's
// sender, a server closing): runs on a thread of its own and counts as
// background work (wait_for_background_work) until it returns. Any thread.
void run_in_background(std::function<void()> work);

// The same for work whose result another thread waits for (a worker's own
// work beside its steps): the future holds what work returned, or what it
// threw. Throws std::system_error when no thread can be started. Any
// thread.
template <class F>
auto result_in_background(F work) -> std::future<std::invoke_result_t<F&>>
{
    using T = std::invoke_result_t<F&>;
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    run_in_background([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                promise->set_value();
            } else {
                promise->set_value(work());
            }
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return result;
}

namespace off_thread_detail {

// The GUI-thread half of one piece of work: the weak reference to its owner.
// Made, read and (while the application runs) destroyed on the GUI thread.
struct owner_watch;
std::shared_ptr<owner_watch> watch_owner(wxWindow* owner, const off_thread_options& options);

// Runs body on a thread of its own (the one detached thread of one-shot work);
// it counts as background work until body has returned and what it held is
// gone.
void start_thread(std::function<void()> body);

// Worker side: queues the outcome to the GUI thread, where ok() runs or the
// error is handled as the contract says; `held`: the notices of the outages
// that began in the work (press_scope), told there.
void hand_back(std::shared_ptr<owner_watch> watch, std::exception_ptr error, std::string held,
               std::function<void()> ok, std::function<void(const std::string&)> failed);

template <class T>
struct done_of {
    using type = std::function<void(T&)>;
};
template <>
struct done_of<void> {
    using type = std::function<void()>;
};
template <class T>
using done_fn = typename done_of<T>::type;

}

// The busy cursor over one window from construction until destruction, or
// until the window goes (options.busy_window for a wait of its own). GUI
// thread.
class window_busy_cursor {
public:
    explicit window_busy_cursor(wxWindow* window);
    ~window_busy_cursor();
    window_busy_cursor(const window_busy_cursor&) = delete;
    window_busy_cursor& operator=(const window_busy_cursor&) = delete;

private:
    std::shared_ptr<off_thread_detail::owner_watch> window_;
};

// The way back to a window for a long-lived worker (the camera, a queue, a
// server): made on the GUI thread while the window lives, copied to the
// worker, which posts to it. A posted function runs on the GUI thread only
// while the window still exists (the same wxWeakRef check as above); when it
// is gone, or the application has ended, it is dropped. Copies may be dropped
// on any thread.
class window_link {
public:
    window_link() = default;
    explicit window_link(wxWindow* owner);   // GUI thread

    // Any thread. False when nothing was queued (no application, or a link
    // that was never made).
    bool post(std::function<void()> fn) const;

    // GUI thread: whether the window still exists.
    bool alive() const;

private:
    std::shared_ptr<off_thread_detail::owner_watch> watch_;
};

// Tests: from hold_outcomes_for_tests(skip) on, the outcomes of one-shot work
// after the next `skip` wait on their threads before they are handed back,
// until release_outcomes_for_tests(); outcomes_held_for_tests() says how many
// wait now. A test holds a completion this way, to let it come inside a loop.
void hold_outcomes_for_tests(int skip = 0);
void release_outcomes_for_tests();
int outcomes_held_for_tests();

template <class T>
void run_off_gui_thread(wxWindow* owner, std::function<T()> work, off_thread_detail::done_fn<T> done,
                        std::function<void(const std::string& error)> failed = {}, off_thread_options options = {})
{
    auto watch = off_thread_detail::watch_owner(owner, options);
    off_thread_detail::start_thread([watch = std::move(watch), work = std::move(work), done = std::move(done),
                                     failed = std::move(failed)]() mutable {
        std::exception_ptr error;
        // An outage that begins in the work is told by the outcome's one word.
        std::string held;
        if constexpr (std::is_void_v<T>) {
            {
                press_scope press;
                try {
                    work();
                } catch (...) {
                    error = std::current_exception();
                }
                held = press.take();
            }
            off_thread_detail::hand_back(std::move(watch), error, std::move(held), std::move(done),
                                         std::move(failed));
        } else {
            auto result = std::make_shared<std::optional<T>>();
            {
                press_scope press;
                try {
                    result->emplace(work());
                } catch (...) {
                    error = std::current_exception();
                }
                held = press.take();
            }
            // The result goes with its handler, never held back here: the
            // handler may share it with a window (a picture's data, counted
            // without a lock), so it ends where the handler does.
            off_thread_detail::hand_back(
                std::move(watch), error, std::move(held),
                [result = std::move(result), done = std::move(done)] {
                    if (done)
                        done(**result);
                },
                std::move(failed));
        }
    });
}

}
