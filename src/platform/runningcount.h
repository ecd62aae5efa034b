#pragma once
// How many of something are under way (work on threads of its own, servers
// whose threads are still ending) and the wait until none is. Any thread.
#include "platform/guarded.h"

#include <chrono>
#include <condition_variable>

namespace platform {

class running_count {
public:
    void started() { ++*count_.locked(); }
    void ended()
    {
        auto count = count_.locked();
        if (--*count == 0)
            none_.notify_all();
    }
    bool none() { return count_.copy() == 0; }
    void wait_until_none()
    {
        count_.locked().wait(none_, [](int count) { return count == 0; });
    }
    // True when none was under way before the limit.
    bool wait_until_none(std::chrono::milliseconds limit)
    {
        return count_.locked().wait_for(none_, limit, [](int count) { return count == 0; });
    }

private:
    guarded<int> count_;
    std::condition_variable none_;
};

}
