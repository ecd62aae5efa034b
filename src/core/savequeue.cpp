#include "core/savequeue.h"

#include "platform/background.h"
#include "platform/offthread.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <exception>
#include <thread>

namespace {

// The one failure path of every save: what a refused save tells the seller.
// A save its server's outage stopped is told by the outage's one word
// (platform::press_word): the outage's notice, when the save began it,
// else one line. Call inside the catch block of the send, with what the
// save's press scope held.
platform::notice refusal_of_failed_send(const std::string& what, const std::string& held)
{
    platform::notice n;
    try {
        throw;
    } catch (const platform::unreachable_error& e) {
        return platform::press_word(e, held, {});
    } catch (const std::exception& e) {
        n.text = "Failed to save " + what + ": " + e.what();
    } catch (...) {
        n.text = "Failed to save " + what;
    }
    return n;
}

}

save_queue::save_queue(std::string what, std::function<void()> idle) : what_(std::move(what)), idle_(std::move(idle))
{
}

std::string with_dropped_saves(std::string message, std::size_t dropped)
{
    if (dropped == 0)
        return message;
    message += dropped == 1 ? "\nThe change made after it was not saved either."
                            : "\nThe " + std::to_string(dropped) + " changes made after it were not saved either.";
    return message;
}

void save_queue::push(job j, const std::function<void()>& prepare)
{
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        if (prepare)
            prepare();
        jobs_.push_back(std::move(j));
        platform::background_work_started();
        start = !running_;
        running_ = true;
    }
    // The queue lives as long as the program: its thread may outlive main.
    if (start)
        platform::run_in_background([this] { run(); });
}

std::vector<std::string> save_queue::unanswered()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const job& j : jobs_)
        out.push_back(j.what.empty() ? what_ : j.what);
    return out;
}

bool save_queue::idle()
{
    std::lock_guard lock(mutex_);
    return !running_;
}

bool save_queue::wait_idle(std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(mutex_);
    return idle_cv_.wait_until(lock, until, [this] { return !running_; });
}

void save_queue::run()
{
    for (;;) {
        job current;
        {
            std::lock_guard lock(mutex_);
            current = jobs_.front();
        }
        std::optional<platform::notice> refused;
        bool failed = false;   // refused, maybe without a message of its own
        {
            // An outage that begins in the save is told by its one word.
            platform::press_scope press;
            try {
                if (std::optional<std::string> text = current.send()) {
                    refused.emplace();
                    refused->text = std::move(*text);
                }
                failed = refused.has_value();
            } catch (...) {
                refused = refusal_of_failed_send(what_, press.take());
                failed = true;
            }
        }
        std::vector<job> ended;
        {
            std::lock_guard lock(mutex_);
            if (failed) {
                // The refused save and the later saves of its record.
                const std::string record = jobs_.front().record;
                std::deque<job> others;
                for (job& j : jobs_)
                    (j.record == record ? ended.emplace_back(std::move(j)) : others.emplace_back(std::move(j)));
                jobs_ = std::move(others);
                for (auto it = ended.rbegin(); it != ended.rend(); ++it)
                    if (it->roll_back)
                        it->roll_back();
            } else {
                ended.push_back(std::move(jobs_.front()));
                jobs_.pop_front();
            }
        }
        // Told before the queue is idle: whoever waits for it (a close, the
        // program's end) comes after the word.
        if (refused) {
            const std::string dropped = with_dropped_saves({}, ended.size() - 1);
            refused->text += refused->kind == platform::notice_kind::notification && !dropped.empty()
                                 ? " " + dropped.substr(1)
                                 : dropped;
            platform::show_notice(std::move(*refused));
        }
        for (job& j : ended) {
            if (j.after) {
                try {
                    j.after(!failed);
                } catch (const std::exception& e) {
                    platform::show_message(e.what());
                }
            }
            platform::background_work_ended();
        }
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) {
            running_ = false;
            if (idle_)
                idle_();
            idle_cv_.notify_all();
            return;
        }
    }
}
