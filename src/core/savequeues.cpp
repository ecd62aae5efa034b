#include "core/savequeues.h"

#include "platform/failurefiles.h"

#include <atomic>

namespace {

std::atomic<save_queues*>& installed()
{
    static std::atomic<save_queues*> queues{nullptr};
    return queues;
}

}

save_queues::save_queues() = default;
save_queues::~save_queues() = default;

save_queues& save_queues::current()
{
    if (save_queues* q = installed().load())
        return *q;
    // Never destroyed: its saves may still run while the process ends.
    static auto* own = new save_queues;
    return *own;
}

void save_queues::install(save_queues* queues)
{
    installed().store(queues);
}

std::vector<save_queue*> save_queues::all()
{
    std::lock_guard lock(mutex_);
    std::vector<save_queue*> out;
    for (auto& [name, h] : queues_)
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
    if (queues.wait_idle(queues.given_up_at_end() ? std::chrono::milliseconds(0) : limit))
        return true;
    const std::vector<std::string> lost = queues.unanswered();
    if (lost.empty())
        return true;
    std::string listed;
    for (const std::string& what : lost)
        listed += what + "\n";
    platform::write_failure_files("Partwright ended before the server took these changes:\n" + listed,
                                  unsaved_changes_text(lost));
    return false;
}
