#pragma once
// The program's save queues (core/savequeue.h), one per thing the maker's
// server keeps, in one owner: the application holds it, installs it at
// start and waits for it before the program ends, so that no change the
// seller made is dropped by the end of the process without a word. A
// program without an application (the tests, the tools) gets a set of its
// own that lives as long as the process.
#include "core/savequeue.h"
#include "platform/guarded.h"
#include "platform/installed.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class save_queues : public platform::installed<save_queues> {
public:
    save_queues();
    ~save_queues();
    save_queues(const save_queues&) = delete;
    save_queues& operator=(const save_queues&) = delete;

    // The queue of that name, made by make on first use; Q is save_queue or
    // a whole_list_saves. Any thread.
    template <class Q>
    Q& get(const std::string& name, const std::function<std::unique_ptr<Q>()>& make)
    {
        auto queues = queues_.locked();
        held& h = (*queues)[name];
        if (!h.owner) {
            std::unique_ptr<Q> made = make();
            h.queue = &queue_of(*made);
            h.owner = std::shared_ptr<Q>(std::move(made));
        }
        return *static_cast<Q*>(h.owner.get());
    }

    // What the saves not yet answered change, over all queues.
    std::vector<std::string> unanswered();
    bool idle();
    // Waits until every queue is idle or the time is up; true when idle.
    bool wait_idle(std::chrono::milliseconds limit);
    // The seller chose to end the program without the saves not yet
    // answered: its end does not wait for them.
    void give_up_at_end() { given_up_ = true; }
    bool given_up_at_end() const { return given_up_; }

private:
    static save_queue& queue_of(save_queue& q) { return q; }
    template <class T>
    static save_queue& queue_of(whole_list_saves<T>& q)
    {
        return q.queue();
    }

    struct held {
        std::shared_ptr<void> owner;
        save_queue* queue = nullptr;
    };
    std::vector<save_queue*> all();

    guarded<std::map<std::string, held>> queues_;
    std::atomic<bool> given_up_{false};
};

// "Not saved to the server: <what>, <what>." for the saves listed; the text
// a close that waits for them and the failure files show.
std::string unsaved_changes_text(const std::vector<std::string>& unanswered);

// The program's end: waits up to limit (none when the seller gave the saves
// up) for the saves to be answered; what is still not answered then is kept
// for the program's last word (platform::write_down_untold_notices, which
// writes it to the failure files with what no window could tell any more,
// as a refusal meanwhile). True when every save was answered and nothing is
// left untold. Any thread but a queue's.
bool finish_saves_before_end(save_queues& queues, std::chrono::milliseconds limit);
