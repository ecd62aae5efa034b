#include "platform/background.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

struct running_work {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

running_work& running()
{
    // Never destroyed: a worker's thread may end after the statics.
    static auto* r = new running_work;
    return *r;
}

}

void background_work_started()
{
    std::lock_guard lock(running().mutex);
    ++running().count;
}

void background_work_ended()
{
    running_work& r = running();
    std::lock_guard lock(r.mutex);
    if (--r.count == 0)
        r.ended.notify_all();
}

bool background_work_idle()
{
    std::lock_guard lock(running().mutex);
    return running().count == 0;
}

void wait_for_background_work()
{
    running_work& r = running();
    std::unique_lock lock(r.mutex);
    r.ended.wait(lock, [&r] { return r.count == 0; });
}

bool wait_for_background_work(std::chrono::milliseconds limit)
{
    running_work& r = running();
    std::unique_lock lock(r.mutex);
    return r.ended.wait_for(lock, limit, [&r] { return r.count == 0; });
}

}
