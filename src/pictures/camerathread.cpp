/*
 * Runs posted jobs in order on one worker thread that the first post starts. All state sits in the
 * locked queue, and each change is announced on changed_, which post, wait_idle, end and run wait
 * on. end stops new posts, lets the worker drain the queue and joins it within a limit.
 */
#include "pictures/camerathread.h"

#include "platform/notices.h"

#include <exception>
#include <string>
#include <utility>

namespace {

void tell_failure(std::string text)
{
    platform::notice n;
    n.text = std::move(text);
    n.caption = "Message";
    platform::show_notice(std::move(n));
}

}

camera_thread::~camera_thread()
{
    // No limit: waits for every queued job, however long it takes.
    end(std::chrono::milliseconds::max());
}

void camera_thread::post(std::function<void()> job)
{
    {
        auto q = queue_.locked();
        if (q->ending)
            return;
        q->jobs.push_back(std::move(job));
        if (!q->thread.joinable())
            q->thread = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void camera_thread::wait_idle()
{
    queue_.locked().wait(changed_, [](const queue& q) { return q.jobs.empty() && !q.busy; });
}

bool camera_thread::end(std::chrono::milliseconds limit)
{
    std::thread ending;
    {
        auto q = queue_.locked();
        q->ending = true;
        changed_.notify_all();
        if (!q->thread.joinable())
            return true;
        const auto left = [](const queue& now) { return now.ended; };
        if (limit == std::chrono::milliseconds::max())
            q.wait(changed_, left);
        else if (!q.wait_for(changed_, limit, left))
            return false;
        ending = std::move(q->thread);
    }
    ending.join();
    return true;
}

void camera_thread::run()
{
    for (;;) {
        std::function<void()> job;
        {
            auto q = queue_.locked();
            // Cleared before waiting, so wait_idle returns once the last job has finished and the
            // queue is empty.
            q->busy = false;
            changed_.notify_all();
            q.wait(changed_, [](const queue& now) { return !now.jobs.empty() || now.ending; });
            // Reached only with ending set: every queued job has run before the thread leaves.
            if (q->jobs.empty()) {
                q->ended = true;
                changed_.notify_all();
                return;
            }
            job = std::move(q->jobs.front());
            q->jobs.pop_front();
            q->busy = true;
        }
        // Without the lock: the job may queue the next one.
        try {
            // A job that throws does not stop the worker: standard exceptions are shown as
            // notices, and others are dropped.
            job();
        } catch (const std::exception& e) {
            tell_failure(e.what());
        } catch (...) {
        }
    }
}
