#include "core/savequeues.h"

#include "platform/failurefiles.h"
#include "platform/notices.h"

save_queues::save_queues() = default;
save_queues::~save_queues() = default;

std::vector<save_queue*> save_queues::all()
{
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
    const bool answered = queues.wait_idle(queues.given_up_at_end() ? std::chrono::milliseconds(0) : limit);
    const std::vector<std::string> lost = answered ? std::vector<std::string>{} : queues.unanswered();
    // What the server refused meanwhile could not be told any more.
    const std::vector<std::string> untold = platform::take_untold_notices();
    if (lost.empty() && untold.empty())
        return true;
    std::string listed;
    if (!lost.empty()) {
        listed += "Partwright ended before the server took these changes:\n";
        for (const std::string& what : lost)
            listed += what + "\n";
    }
    if (!untold.empty()) {
        listed += "Partwright ended before it could tell:\n";
        for (const std::string& text : untold)
            listed += text + "\n";
    }
    std::string reply = lost.empty() ? std::string() : unsaved_changes_text(lost);
    for (const std::string& text : untold)
        reply += (reply.empty() ? "" : "\n") + text;
    platform::write_failure_files(listed, reply);
    return false;
}
