#pragma once
// The changes at a peer under way outside an upload (a new price sent to
// eBay, a SKU revised by the inventory check, a donor vehicle posted to the
// server): one entry each, named as the seller knows it, from just before
// its request is sent until its answer is in. The program's end waits for
// them with the uploads (core/runninguploads.h finish_before_end) and writes
// down those that had not finished, and those whose work never came to make
// them (a confirmed change, below). Any thread.
#include "platform/guarded.h"
#include "platform/installed.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct peer_change {
    std::uint64_t id = 0;
    std::string what;   // "The new price of eBay item 110"
    std::string peer;   // "eBay", "the server"
    // A confirmed change whose save its work has yet to queue: left at the
    // end, it was not made.
    bool awaits_work = false;
    // Such a change whose work's own sentence says it was not done (the
    // seller's work on a page that carries it): left unmade, it says nothing.
    bool told_by_work = false;
};

// The changes under way. The application owns the list
// (platform/installed.h) and ends it once none is under way.
class peer_change_list : public platform::installed<peer_change_list> {
public:
    std::uint64_t add(const std::string& what, const std::string& peer, bool awaits_work = false,
                      bool told_by_work = false);
    // A confirmed change's work came: from now on the change is under way as any other.
    void work_came(std::uint64_t id);
    void remove(std::uint64_t id);
    // Takes the entry out: what it was, when it was still there.
    std::optional<peer_change> take(std::uint64_t id);
    // The change is no longer under way, and was not made: kept for the
    // end (take_left).
    void keep_not_made(std::uint64_t id);
    std::vector<peer_change> all();   // under way, oldest first
    // Waits until none is under way or the deadline has passed; true when none is.
    bool wait_until_none(std::chrono::steady_clock::time_point deadline);
    // The end: takes the changes kept as not made and, with `under_way`,
    // those still under way, each to be told once.
    struct left {
        std::vector<peer_change> under_way;
        std::vector<peer_change> not_made;
    };
    left take_left(bool under_way);

private:
    struct state {
        std::uint64_t last_id = 0;
        std::vector<peer_change> entries;
        std::vector<peer_change> not_made;
    };
    guarded<state> state_;
    std::condition_variable ended_;
};

namespace peer_changes {

// What a change still under way at the end left unknown:
//   The new price of eBay item 110 did not finish when Partwright ended:
//   whether eBay has it is not known.
std::string unfinished_text(const peer_change& change);

// An editor's change confirmed with OK whose save waits for its list (read
// again after a reset of the catalogue): The edit of "Front Fender"
std::string edit_text(const std::string& title);

// What a confirmed change whose work never came to make it left undone:
//   The edit of "Front Fender" did not reach the server: Partwright ended
//   first.
std::string not_made_text(const peer_change& change);

// What a close waits for, to follow "Partwright closes once ":
//   eBay has the new price of eBay item 110
std::string arrival_text(const peer_change& change);

}

// The entry of one change, in the list in use when it began, until this goes.
//
// A change the seller confirmed that is made only by work still to come
// (its list loaded first, its pictures written first: the save is queued
// by that work's outcome) is `confirmed`: the work's outcome, whichever it
// is, marks it come (came, or the wrappers below) before it runs. Let go
// before that, its outcome was dropped (its window went, or the program's
// end came first): the change is then kept as not made, for the end to
// write down (or, once the end has begun, told at once as the program's
// last word), instead of leaving the list as though it had arrived.
class peer_change_entry {
public:
    peer_change_entry(const std::string& what, const std::string& peer)
        : list_(peer_change_list::current()), id_(list_.add(what, peer))
    {
    }
    static std::shared_ptr<peer_change_entry> confirmed(const std::string& what, const std::string& peer);
    // The same for a change that the seller's work on a page carries, whose
    // sentence tells what was not done (app/sellerwork.h): a close waits for
    // it as for any change, and left unmade it says nothing of its own.
    static std::shared_ptr<peer_change_entry> confirmed_for_work(const std::string& what, const std::string& peer);
    ~peer_change_entry();
    peer_change_entry(const peer_change_entry&) = delete;
    peer_change_entry& operator=(const peer_change_entry&) = delete;

    // A confirmed change: the outcome of the work that makes it came. Any thread.
    void came();

private:
    peer_change_entry(const std::string& what, const std::string& peer, bool awaits_work, bool told_by_work)
        : list_(peer_change_list::current()), id_(list_.add(what, peer, awaits_work, told_by_work)),
          awaits_work_(awaits_work), told_by_work_(told_by_work)
    {
    }
    peer_change_list& list_;
    std::uint64_t id_;
    const bool awaits_work_ = false;
    const bool told_by_work_ = false;
    std::atomic<bool> came_{false};
};

namespace peer_changes {

// The outcome of the work that makes a confirmed change (a list's `then`, a
// completion): the change came, then fn runs with what it is given.
template <class F>
auto once_come(std::shared_ptr<peer_change_entry> change, F fn)
{
    return [change = std::move(change), fn = std::move(fn)](auto&&... args) mutable {
        change->came();
        return fn(std::forward<decltype(args)>(args)...);
    };
}

// The failure of that work: the change came, and the failure is told as
// every failure is (the main loop's report, unless an outage's word told
// it).
std::function<void(const std::string&)> failure_told(std::shared_ptr<peer_change_entry> change);

}
