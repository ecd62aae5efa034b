/*
 * Gathers the program's save queues under names and answers for all of them at once: what they
 * still hold, whether each is idle, and one bounded wait. finish_saves_before_end uses these at
 * the program's end and hands what stays unanswered to the last word.
 */
#include "core/savequeues.h"

#include "platform/notices.h"

save_queues::save_queues() = default;
save_queues::~save_queues() = default;

std::vector<save_queue*> save_queues::all()
{
    // Only the queue pointers are copied under the map's lock, so callers ask or wait on each
    // queue without holding it.
    auto queues = queues_.locked();
    std::vector<save_queue*> out;
    for (auto& [name, h] : *queues)
        out.push_back(h.queue);
    return out;
}

std::vector<std::string> save_queues::unanswered()
{
    std::vector<std::string> out;
    for (save_queue* q : all())
        for (std::string& what : q->unanswered())
            out.push_back(std::move(what));
    return out;
}

bool save_queues::idle()
{
    for (save_queue* q : all())
        if (!q->idle())
            return false;
    return true;
}

bool save_queues::wait_idle(std::chrono::milliseconds limit)
{
    // One deadline is shared by all queues: with a 500 ms limit, a first queue taking 400 ms
    // leaves the rest 100 ms.
    const auto until = std::chrono::steady_clock::now() + limit;
    for (save_queue* q : all())
        if (!q->wait_idle(until))
            return false;
    return true;
}

std::string unsaved_changes_text(const std::vector<std::string>& unanswered)
{
    std::string text = "Not saved to the server: ";
    for (std::size_t i = 0; i < unanswered.size(); ++i)
        text += (i ? ", " : "") + unanswered[i];
    return text + ".";
}

bool finish_saves_before_end(save_queues& queues, std::chrono::milliseconds limit)
{
    // With the saves given up, the limit is zero, so each queue is only checked, never waited on.
    const bool answered = queues.wait_idle(queues.given_up_at_end() ? std::chrono::milliseconds(0) : limit);
    if (!answered)
        platform::keep_for_last_word(unsaved_changes_text(queues.unanswered()));
    // What the server refused meanwhile could not be told any more.
    return answered && !platform::untold_notices_kept();
}
