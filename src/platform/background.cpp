/*
 * Counts the background work that has started and not yet ended in one process-wide running_count,
 * so callers can ask whether none is running, or wait until none is, with or without a time limit.
 */
#include "platform/background.h"

#include "platform/runningcount.h"

#include <chrono>

namespace platform {

namespace {

running_count& running()
{
    // Never destroyed: a worker's thread may end after the statics.
    static auto* r = new running_count;
    return *r;
}

}

void background_work_started()
{
    running().started();
}

void background_work_ended()
{
    running().ended();
}

bool background_work_idle()
{
    return running().none();
}

void wait_for_background_work()
{
    running().wait_until_none();
}

bool wait_for_background_work(std::chrono::milliseconds limit)
{
    return running().wait_until_none(limit);
}

}
