#include "pictures/pictureworker.h"

#include "platform/runningcount.h"

#include <algorithm>
#include <thread>

namespace {

// The threads of destroyed picture workers that have not ended yet, for
// wait_for_finishing.
platform::running_count& finishing_threads()
{
    static auto* threads = new platform::running_count;   // never destroyed: threads may end after exit
    return *threads;
}

}

picture_worker::picture_worker() : state(std::make_shared<queue_state>())
{
    // The thread keeps the queue alive and ends on its own once the worker
    // has gone and the jobs that must finish are done.
    std::thread([s = state] {
        run(s);
        finishing_threads().ended();   // run ends only once its worker has gone
    }).detach();
}

picture_worker::~picture_worker()
{
    finishing_threads().started();
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
        state->jobs.erase(std::remove_if(state->jobs.begin(), state->jobs.end(),
                                         [](const queued& q) { return q.closing == when_closing::drop; }),
                          state->jobs.end());
    }
    state->wake.notify_all();
}

void picture_worker::post(std::function<void()> job, when_closing closing)
{
    {
        std::lock_guard lock(state->mutex);
        state->jobs.push_back({std::move(job), closing});
    }
    state->wake.notify_one();
}

void picture_worker::wait_for_finishing()
{
    finishing_threads().wait_until_none();
}

void picture_worker::run(std::shared_ptr<queue_state> s)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(s->mutex);
            s->wake.wait(lock, [&] { return s->stopping || !s->jobs.empty(); });
            if (s->jobs.empty())
                return;
            // Once stopping, only the jobs that must finish are left.
            job = std::move(s->jobs.front().job);
            s->jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
        }
    }
}
