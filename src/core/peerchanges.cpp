/*
 * Keeps the changes at a peer in one guarded state, and ties each change to a peer_change_entry
 * whose destructor settles what becomes of it. add numbers entries from a counter kept with them.
 * remove, and take and keep_not_made when they find the entry, notify ended_ after the lock is
 * released, which is what wakes wait_until_none. A confirmed entry keeps awaits_work until came()
 * reaches work_came; if it goes without that, its change moves to not_made for take_left, or is
 * shown at once once the application's end has begun. The peer_changes functions build the
 * sentences the end shows.
 */
#include "core/peerchanges.h"

#include "platform/guithread.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

std::uint64_t peer_change_list::add(const std::string& what, const std::string& peer, bool awaits_work,
                                   bool told_by_work)
{
    auto s = state_.locked();
    // The counter is incremented before use, so ids start at 1 and the default 0 never names an
    // entry.
    s->entries.push_back({++s->last_id, what, peer, awaits_work, told_by_work});
    return s->last_id;
}

void peer_change_list::work_came(std::uint64_t id)
{
    auto s = state_.locked();
    // An id that is no longer in the list changes nothing.
    for (peer_change& c : s->entries)
        if (c.id == id)
            c.awaits_work = false;
}

void peer_change_list::remove(std::uint64_t id)
{
    {
        auto s = state_.locked();
        std::erase_if(s->entries, [id](const peer_change& c) { return c.id == id; });
    }
    // The notice is given outside the lock; a waiter then checks again whether entries is empty.
    ended_.notify_all();
}

std::optional<peer_change> peer_change_list::take(std::uint64_t id)
{
    std::optional<peer_change> taken;
    {
        auto s = state_.locked();
        const auto found = std::find_if(s->entries.begin(), s->entries.end(),
                                        [id](const peer_change& c) { return c.id == id; });
        // An id already removed or taken gives nothing and wakes no waiter.
        if (found == s->entries.end())
            return std::nullopt;
        taken = *found;
        s->entries.erase(found);
    }
    ended_.notify_all();
    return taken;
}

void peer_change_list::keep_not_made(std::uint64_t id)
{
    {
        auto s = state_.locked();
        const auto found = std::find_if(s->entries.begin(), s->entries.end(),
                                        [id](const peer_change& c) { return c.id == id; });
        if (found == s->entries.end())
            return;
        s->not_made.push_back(*found);
        s->entries.erase(found);
    }
    ended_.notify_all();
}

peer_change_list::left peer_change_list::take_left(bool under_way)
{
    auto s = state_.locked();
    left taken;
    // not_made is always emptied, and entries is emptied only with under_way, so a change taken
    // here is never handed out twice.
    taken.not_made = std::exchange(s->not_made, {});
    if (under_way)
        taken.under_way = std::exchange(s->entries, {});
    return taken;
}

std::vector<peer_change> peer_change_list::all()
{
    return state_.locked()->entries;
}

bool peer_change_list::wait_until_none(std::chrono::steady_clock::time_point deadline)
{
    // The deadline becomes a wait from now, so the uploads and these changes share the single
    // bound that finish_before_end sets.
    return state_.locked().wait_for(ended_, deadline - std::chrono::steady_clock::now(),
                                    [](const state& s) { return s.entries.empty(); });
}

std::shared_ptr<peer_change_entry> peer_change_entry::confirmed(const std::string& what, const std::string& peer)
{
    // Built with new because the four-argument constructor is private, which make_shared could not
    // reach.
    return std::shared_ptr<peer_change_entry>(new peer_change_entry(what, peer, true, false));
}

std::shared_ptr<peer_change_entry> peer_change_entry::confirmed_for_work(const std::string& what,
                                                                         const std::string& peer)
{
    return std::shared_ptr<peer_change_entry>(new peer_change_entry(what, peer, true, true));
}

void peer_change_entry::came()
{
    // exchange lets only the first call tell the list, whichever thread makes it.
    if (!came_.exchange(true))
        list_.work_came(id_);
}

peer_change_entry::~peer_change_entry()
{
    // Made, or told by its work's sentence.
    if (!awaits_work_ || came_ || told_by_work_) {
        list_.remove(id_);
        return;
    }
    // The work's outcome was dropped: its window went, so the program's
    // end is on its way.
    if (!platform::application_ending()) {
        list_.keep_not_made(id_);
        return;
    }
    // Its end has begun: told now, unless the end took it already.
    if (const std::optional<peer_change> change = list_.take(id_))
        platform::show_message(peer_changes::not_made_text(*change), "Partwright");
}

namespace peer_changes {

std::function<void(const std::string&)> failure_told(std::shared_ptr<peer_change_entry> change)
{
    return [change = std::move(change)](const std::string& error) {
        // Marking the change come first means the entry's destructor removes it instead of keeping
        // it as not made; the error is thrown on only when no outage notice has told it already.
        change->came();
        if (!platform::failure_already_told())
            throw std::runtime_error(error);
    };
}

std::string not_made_text(const peer_change& c)
{
    return c.what + " did not reach " + c.peer + ": Partwright ended first.";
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
    // For example, peer "eBay" and what "The new price of eBay item 110" give "eBay has the new
    // price of eBay item 110".
    return c.peer + " has " + what;
}

std::string unfinished_text(const peer_change& c)
{
    return c.what + " did not finish when Partwright ended: whether " + c.peer + " has it is not known.";
}

}
