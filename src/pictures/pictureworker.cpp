#include "pictures/pictureworker.h"

#include "platform/runningcount.h"

#include <deque>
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
        auto q = state->queued.locked();
        q->stopping = true;
        std::erase_if(q->jobs, [](const queued& job) { return job.closing == when_closing::drop; });
    }
    state->wake.notify_all();
}

void picture_worker::post(std::function<void()> job, when_closing closing)
{
    state->queued.locked()->jobs.push_back({std::move(job), closing});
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
            auto q = s->queued.locked();
            q.wait(s->wake, [](const queue& now) { return now.stopping || !now.jobs.empty(); });
            if (q->jobs.empty())
                return;
            // Once stopping, only the jobs that must finish are left.
            job = std::move(q->jobs.front().job);
            q->jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
        }
    }
}
