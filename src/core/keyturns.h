#pragma once
// Work on one key (an eBay item, a record) done one piece at a time, in the
// order it was asked for, whatever thread each piece runs on: so that the
// piece asked last is the one the other side keeps. Pieces of different keys
// do not wait for each other.
//
//     const auto taken = turns->take(item);          // when asked (GUI thread)
//     ... off the GUI thread:
//     const key_turns::turn turn = turns->wait(item, taken);
//     send(...);                                     // the turn ends with `turn`
//
// Every turn taken must be waited for and ended (its work may fail: the turn
// still ends), else the later turns of its key wait for ever.
#include "platform/guarded.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class key_turns {
public:
    // When the work is asked for: its turn among the work of its key.
    std::uint64_t take(const std::string& key);

    // The turn running: the next turn of its key may start once it is gone.
    class turn {
    public:
        turn(key_turns& owner, std::string key) : owner_(&owner), key_(std::move(key)) {}
        turn(turn&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), key_(std::move(other.key_)) {}
        turn(const turn&) = delete;
        turn& operator=(const turn&) = delete;
        turn& operator=(turn&&) = delete;
        ~turn();

    private:
        key_turns* owner_;
        std::string key_;
    };
    // Waits until the work of the key taken before this turn has ended.
    turn wait(const std::string& key, std::uint64_t taken);

private:
    struct state {
        std::map<std::string, std::uint64_t> taken;    // turns handed out per key
        std::map<std::string, std::uint64_t> serving;  // the turn that may run now
    };
    guarded<state> turns_;
    std::condition_variable changed_;
};
