#pragma once
// Saves of the catalogue to the maker's server, one queue per thing the
// server keeps (a list, the MPN entries, the part templates).
//
// A queue sends its saves one at a time, in the order they were queued, on a
// thread of its own (so a token renewal or a slow server never holds up the
// caller). Each save names the record it changes. A save the server refuses
// is told to the seller with what was not saved; the saves of the same
// record queued after it were built on it, so they are not sent either: they
// are dropped, counted in the same message, and every one of them is rolled
// back. The saves of other records go on.
//
// The queues belong to the program (core/savequeues.h), which waits for them
// before it ends.
//
// whole_list_saves is the form for a list the server keeps whole (the
// condition, tag and damage lists, the vehicle models): the cache takes a
// list only once the server accepted it, and meanwhile the list the seller
// last asked for is the pending copy, on which the next change is built.
#include "platform/guarded.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct save_batch_state;

class save_queue {
public:
    struct job {
        // The record the save changes: a refusal drops the later saves of
        // the same record only.
        std::string record;
        // What the save changes, as the seller knows it (a close waiting for
        // it, the failure files of a program ended before it was sent).
        std::string what;
        // Sends the save; queue thread. Returns the message that tells the
        // seller what was not saved when the server refused it, nothing when
        // it was taken. What it throws is a refusal too.
        std::function<std::optional<std::string>()> send;
        // Called, under the queue's lock, for a refused save and for every
        // save dropped after it (latest first).
        std::function<void()> roll_back;
        // Called on the queue thread once the save was taken (true) or
        // refused or dropped (false).
        std::function<void(bool taken)> after;
        // The press the save belongs to (save_batch); set by push from the
        // batch open on the pushing thread.
        std::shared_ptr<save_batch_state> batch;
    };

    // what: for a failure that has no message of its own ("Failed to save
    // <what>: <error>"). idle: called under the queue's lock whenever the
    // last queued save has ended.
    explicit save_queue(std::string what, std::function<void()> idle = {});
    save_queue(const save_queue&) = delete;
    save_queue& operator=(const save_queue&) = delete;

    // Queues the save; prepare runs first under the queue's lock. Any thread;
    // the caller must not hold a lock that roll_back or idle take.
    void push(job j, const std::function<void()>& prepare = {});

    // The saves queued and not yet answered (what each changes), the one
    // being sent first.
    std::vector<std::string> unanswered();
    bool idle();
    // Waits until the queue is idle or the time is up; true when idle.
    bool wait_idle(std::chrono::steady_clock::time_point until);

private:
    struct queued {
        std::deque<job> jobs;   // the front one is being sent while running
        bool running = false;
    };
    void run();
    std::string what_;
    std::function<void()> idle_;
    guarded<queued> queued_;
    std::condition_variable idle_cv_;
};

// The saves one press of the seller queues (a group's templates hidden, a
// bulk edit): while a batch is open on a thread, every save pushed there
// belongs to it, on whichever queue. Their failures are not told one by one:
// once the batch is closed and each of its saves is answered, one word is
// told, the first failure's (an outage's notice before a line) with
// `not_done` ("The group \"Exhaust\" was not hidden") and what was not
// saved after it. Batches nest: the innermost takes the saves.
class save_batch {
public:
    explicit save_batch(std::string not_done);
    ~save_batch();
    save_batch(const save_batch&) = delete;
    save_batch& operator=(const save_batch&) = delete;

private:
    std::shared_ptr<save_batch_state> state_;
    std::shared_ptr<save_batch_state> outer_;
};

// The text a refused save is told with when saves queued after it were
// dropped too.
std::string with_dropped_saves(std::string message, std::size_t dropped);

template <class T>
class whole_list_saves {
public:
    using list = std::vector<T>;
    // Posts the list; queue thread. Returns the refusal's message, or
    // nothing when the server took it.
    using send_fn = std::function<std::optional<std::string>(const list&)>;
    // Puts a list the server took in the cache (and does what follows from
    // the server holding it); queue thread.
    using keep_fn = std::function<void(const list&)>;

    explicit whole_list_saves(std::string what)
        : what_(what), queue_(std::move(what), [this] { pending_.locked()->reset(); })
    {
    }

    save_queue& queue() { return queue_; }

    // The list the seller last asked for while its saves are not all
    // answered; nothing otherwise (the cache is then the list).
    std::optional<list> pending() { return pending_.copy(); }

    // Makes the list the pending copy and queues its save.
    void save(list l, send_fn send, keep_fn keep, std::function<void(bool taken)> after = {})
    {
        auto shared = std::make_shared<const list>(std::move(l));
        save_queue::job j;
        j.record = what_;
        j.what = "the " + what_ + " list";
        j.send = [shared, send = std::move(send), keep = std::move(keep)]() -> std::optional<std::string> {
            auto refused = send(*shared);
            if (!refused)
                keep(*shared);
            return refused;
        };
        j.after = std::move(after);
        queue_.push(std::move(j), [this, shared] { *pending_.locked() = *shared; });
    }

private:
    std::string what_;
    // Set and reset under the queue's lock too (its prepare and idle), so
    // that it changes in the order of the queue.
    guarded<std::optional<list>> pending_;
    save_queue queue_;
};
