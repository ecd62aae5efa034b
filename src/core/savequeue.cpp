#include "core/savequeue.h"

#include "platform/background.h"
#include "platform/offthread.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <thread>

struct save_batch_state {
    std::string not_done;
    std::mutex mutex;
    std::size_t unanswered = 0;   // saves pushed and not yet ended
    bool closed = false;          // the press queued all it will
    std::optional<platform::notice> word;
    std::vector<std::string> not_saved;
};

namespace {

thread_local std::shared_ptr<save_batch_state> open_batch;

std::string joined(const std::vector<std::string>& whats)
{
    std::string out;
    for (std::size_t i = 0; i < whats.size(); ++i)
        out += (i == 0 ? "" : i + 1 == whats.size() ? " and " : ", ") + whats[i];
    return out;
}

// The batch's one word, once it is closed and all its saves are answered;
// nothing while one is not, or when every save was taken. Under the
// batch's lock.
std::optional<platform::notice> batch_word(save_batch_state& b)
{
    if (!b.closed || b.unanswered > 0 || !b.word)
        return std::nullopt;
    platform::notice n = std::move(*b.word);
    b.word.reset();
    const std::string what = b.not_done + ": " + joined(b.not_saved) + (b.not_saved.size() == 1 ? " was" : " were") +
                             " not saved and " + (b.not_saved.size() == 1 ? "is" : "are") +
                             " shown as the server holds " + (b.not_saved.size() == 1 ? "it." : "them.");
    n.text += (n.text.empty() ? "" : n.kind == platform::notice_kind::notification ? " " : "\n") + what;
    return n;
}

// A failure of one of the batch's saves: the first is the word, unless a
// later one holds an outage's notice (a box) where the first was a line.
void keep_failure(save_batch_state& b, platform::notice n)
{
    if (!b.word || (b.word->kind == platform::notice_kind::notification &&
                    n.kind != platform::notice_kind::notification && !n.text.empty()))
        b.word = std::move(n);
}

// One of the batch's saves has ended (what: it was not saved, else empty).
void batch_save_ended(save_batch_state& b, const std::string& not_saved)
{
    std::optional<platform::notice> word;
    {
        std::lock_guard lock(b.mutex);
        if (!not_saved.empty())
            b.not_saved.push_back(not_saved);
        --b.unanswered;
        word = batch_word(b);
    }
    if (word)
        platform::show_notice(std::move(*word));
}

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

save_batch::save_batch(std::string not_done) : state_(std::make_shared<save_batch_state>()), outer_(open_batch)
{
    state_->not_done = std::move(not_done);
    open_batch = state_;
}

save_batch::~save_batch()
{
    open_batch = outer_;
    std::optional<platform::notice> word;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        word = batch_word(*state_);
    }
    if (word)
        platform::show_notice(std::move(*word));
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
        if (!j.batch && open_batch) {
            j.batch = open_batch;
            std::lock_guard batch_lock(open_batch->mutex);
            ++open_batch->unanswered;
        }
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
            // A save of a press's batch is told by the batch's one word.
            if (const auto& batch = ended.front().batch) {
                std::lock_guard batch_lock(batch->mutex);
                keep_failure(*batch, std::move(*refused));
            } else {
                platform::show_notice(std::move(*refused));
            }
        }
        for (job& j : ended) {
            if (j.after) {
                try {
                    j.after(!failed);
                } catch (const std::exception& e) {
                    platform::show_message(e.what());
                }
            }
            if (j.batch)
                batch_save_ended(*j.batch, failed ? (j.what.empty() ? what_ : j.what) : std::string());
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
