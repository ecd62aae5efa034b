#include "pictures/pictureworker.h"

#include <algorithm>

picture_worker::picture_worker() : thread([this] { run(); }) {}

picture_worker::~picture_worker()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                  [](const queued& q) { return q.closing == when_closing::drop; }),
                   jobs.end());
    }
    wake.notify_all();
    thread.join();
}

void picture_worker::post(std::function<void()> job, when_closing closing)
{
    {
        std::lock_guard lock(mutex);
        jobs.push_back({std::move(job), closing});
    }
    wake.notify_one();
}

void picture_worker::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty())
                return;
            // Once stopping, only the jobs that must finish are left.
            job = std::move(jobs.front().job);
            jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
        }
    }
}
