#include "platform/background.h"

#include "platform/guarded.h"

#include <chrono>
#include <condition_variable>

namespace platform {

namespace {

struct running_work {
    guarded<int> count;
    std::condition_variable ended;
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
    ++*running().count.locked();
}

void background_work_ended()
{
    running_work& r = running();
    auto count = r.count.locked();
    if (--*count == 0)
        r.ended.notify_all();
}

bool background_work_idle()
{
    return running().count.copy() == 0;
}

void wait_for_background_work()
{
    running_work& r = running();
    r.count.locked().wait(r.ended, [](int count) { return count == 0; });
}

bool wait_for_background_work(std::chrono::milliseconds limit)
{
    running_work& r = running();
    return r.count.locked().wait_for(r.ended, limit, [](int count) { return count == 0; });
}

}
