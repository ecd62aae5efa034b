#include "core/keyturns.h"

std::uint64_t key_turns::take(const std::string& key)
{
    std::lock_guard lock(mutex_);
    return taken_[key]++;
}

key_turns::turn key_turns::wait(const std::string& key, std::uint64_t taken)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return serving_[key] == taken; });
    return turn(*this, key);
}

key_turns::turn::~turn()
{
    if (!owner_)
        return;
    std::lock_guard lock(owner_->mutex_);
    ++owner_->serving_[key_];
    owner_->changed_.notify_all();
}
