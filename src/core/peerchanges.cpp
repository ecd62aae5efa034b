#include "core/peerchanges.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace peer_changes {

namespace {

std::mutex mutex;
std::condition_variable ended;
std::uint64_t last_id = 0;
std::vector<peer_change> entries;

}

std::uint64_t add(const std::string& what, const std::string& peer)
{
    std::lock_guard lock(mutex);
    entries.push_back({++last_id, what, peer});
    return last_id;
}

void remove(std::uint64_t id)
{
    {
        std::lock_guard lock(mutex);
        entries.erase(std::remove_if(entries.begin(), entries.end(), [id](const peer_change& c) { return c.id == id; }),
                      entries.end());
    }
    ended.notify_all();
}

std::vector<peer_change> all()
{
    std::lock_guard lock(mutex);
    return entries;
}

bool wait_until_none(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex);
    return ended.wait_until(lock, deadline, [] { return entries.empty(); });
}

std::string edit_text(const std::string& title)
{
    return "The edit of \"" + title + "\"";
}

std::string arrival_text(const peer_change& c)
{
    std::string what = c.what;
    // "The new price ..." within a sentence.
    if (what.rfind("The ", 0) == 0)
        what[0] = 't';
    return c.peer + " has " + what;
}

std::string unfinished_text(const peer_change& c)
{
    return c.what + " did not finish when Partwright ended: whether " + c.peer + " has it is not known.";
}

}
