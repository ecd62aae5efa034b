#pragma once
// The changes at a peer under way outside an upload (a new price sent to
// eBay, a SKU revised by the inventory check, a donor vehicle posted to the
// server): one entry each, named as the seller knows it, from just before
// its request is sent until its answer is in. The program's end waits for
// them with the uploads (core/runninguploads.h finish_before_end) and writes
// down those that had not finished. Any thread.
#include "platform/guarded.h"
#include "platform/installed.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct peer_change {
    std::uint64_t id = 0;
    std::string what;   // "The new price of eBay item 110"
    std::string peer;   // "eBay", "the server"
};

// The changes under way. The application owns the list
// (platform/installed.h) and ends it once none is under way.
class peer_change_list : public platform::installed<peer_change_list> {
public:
    std::uint64_t add(const std::string& what, const std::string& peer);
    void remove(std::uint64_t id);
    std::vector<peer_change> all();   // oldest first
    // Waits until none is under way or the deadline has passed; true when none is.
    bool wait_until_none(std::chrono::steady_clock::time_point deadline);

private:
    struct state {
        std::uint64_t last_id = 0;
        std::vector<peer_change> entries;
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

// What a close waits for, to follow "Partwright closes once ":
//   eBay has the new price of eBay item 110
std::string arrival_text(const peer_change& change);

}

// The entry of one change, in the list in use when it began, until this goes.
class peer_change_entry {
public:
    peer_change_entry(const std::string& what, const std::string& peer)
        : list_(peer_change_list::current()), id_(list_.add(what, peer))
    {
    }
    ~peer_change_entry() { list_.remove(id_); }
    peer_change_entry(const peer_change_entry&) = delete;
    peer_change_entry& operator=(const peer_change_entry&) = delete;

private:
    peer_change_list& list_;
    std::uint64_t id_;
};
