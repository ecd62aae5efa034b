#include "core/peerchanges.h"

std::uint64_t peer_change_list::add(const std::string& what, const std::string& peer)
{
    auto s = state_.locked();
    s->entries.push_back({++s->last_id, what, peer});
    return s->last_id;
}

void peer_change_list::remove(std::uint64_t id)
{
    {
        auto s = state_.locked();
        std::erase_if(s->entries, [id](const peer_change& c) { return c.id == id; });
    }
    ended_.notify_all();
}

std::vector<peer_change> peer_change_list::all()
{
    return state_.locked()->entries;
}

bool peer_change_list::wait_until_none(std::chrono::steady_clock::time_point deadline)
{
    return state_.locked().wait_for(ended_, deadline - std::chrono::steady_clock::now(),
                                    [](const state& s) { return s.entries.empty(); });
}

namespace peer_changes {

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
