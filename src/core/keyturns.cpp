/*
 * Hands out tickets for each key and lets a ticket run only once that key's serving count reaches
 * it; ending a turn raises the count and wakes all waiters.
 */
#include "core/keyturns.h"

std::uint64_t key_turns::take(const std::string& key)
{
    return turns_.locked()->taken[key]++;
}

key_turns::turn key_turns::wait(const std::string& key, std::uint64_t taken)
{
    turns_.locked().wait(changed_, [&](state& s) { return s.serving[key] == taken; });
    return turn(*this, key);
}

key_turns::turn::~turn()
{
    if (!owner_)
        return;
    auto turns = owner_->turns_.locked();
    ++turns->serving[key_];
    owner_->changed_.notify_all();
}
