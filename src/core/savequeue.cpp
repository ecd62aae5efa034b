#include "core/savequeue.h"

#include "platform/background.h"
#include "platform/guarded.h"
#include "platform/offthread.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <thread>

struct batch_answers {
    std::string not_done;
    std::size_t unanswered = 0;   // saves pushed and not yet ended
    bool closed = false;          // the press queued all it will
    std::optional<platform::notice> word;
    std::vector<std::string> not_saved;
};

struct save_batch_state {
    guarded<batch_answers> answers;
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
// nothing while one is not, or when every save was taken.
std::optional<platform::notice> batch_word(batch_answers& b)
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
void keep_failure(batch_answers& b, platform::notice n)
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
        auto answers = b.answers.locked();
        if (!not_saved.empty())
            answers->not_saved.push_back(not_saved);
        --answers->unanswered;
        word = batch_word(*answers);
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
    state_->answers.locked()->not_done = std::move(not_done);
    open_batch = state_;
}

save_batch::~save_batch()
{
    open_batch = outer_;
    std::optional<platform::notice> word;
    {
        auto answers = state_->answers.locked();
        answers->closed = true;
        word = batch_word(*answers);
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
        auto queue = queued_.locked();
        if (prepare)
            prepare();
        if (!j.batch && open_batch) {
            j.batch = open_batch;
            ++open_batch->answers.locked()->unanswered;
        }
        queue->jobs.push_back(std::move(j));
        platform::background_work_started();
        start = !queue->running;
        queue->running = true;
    }
    // The queue lives as long as the program: its thread may outlive main.
    if (start)
        platform::run_in_background([this] { run(); });
}

std::vector<std::string> save_queue::unanswered()
{
    auto queue = queued_.locked();
    std::vector<std::string> out;
    for (const job& j : queue->jobs)
        out.push_back(j.what.empty() ? what_ : j.what);
    return out;
}

bool save_queue::idle()
{
    return !queued_.locked()->running;
}

bool save_queue::wait_idle(std::chrono::steady_clock::time_point until)
{
    return queued_.locked().wait_until(idle_cv_, until, [](const queued& queue) { return !queue.running; });
}

void save_queue::run()
{
    for (;;) {
        job current = queued_.locked()->jobs.front();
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
            auto queue = queued_.locked();
            if (failed) {
                // The refused save and the later saves of its record.
                const std::string record = queue->jobs.front().record;
                std::deque<job> others;
                for (job& j : queue->jobs)
                    (j.record == record ? ended.emplace_back(std::move(j)) : others.emplace_back(std::move(j)));
                queue->jobs = std::move(others);
                for (auto it = ended.rbegin(); it != ended.rend(); ++it)
                    if (it->roll_back)
                        it->roll_back();
            } else {
                ended.push_back(std::move(queue->jobs.front()));
                queue->jobs.pop_front();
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
                keep_failure(*batch->answers.locked(), std::move(*refused));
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
        auto queue = queued_.locked();
        if (queue->jobs.empty()) {
            queue->running = false;
            if (idle_)
                idle_();
            idle_cv_.notify_all();
            return;
        }
    }
}
