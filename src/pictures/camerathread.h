#pragma once
// The camera thread: one thread that runs the camera's jobs in order
// (opening a session, shooting, ending the held camera), so that no window
// waits for the device. The application owns it and ends it at its end; a
// program without an application (the tests, the tools) gets one of its own.
#include "platform/guarded.h"
#include "platform/installed.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

class camera_thread : public platform::installed<camera_thread> {
public:
    camera_thread() = default;
    // Ends the thread when end() did not: the jobs queued run first.
    ~camera_thread();
    camera_thread(const camera_thread&) = delete;
    camera_thread& operator=(const camera_thread&) = delete;

    // Queues a job; the thread starts with the first. Any thread. A job
    // posted once the end began is dropped. What a job throws is told.
    void post(std::function<void()> job);
    // Waits until every job queued so far has run. Any thread but this one.
    void wait_idle();
    // Takes no job from now on, lets those queued run and waits for the
    // thread to end, `limit` at most. True when it ended; otherwise it is
    // still running a job and ends on its own, and the value must outlive
    // it (its owner lets it go). Any thread but this one.
    bool end(std::chrono::milliseconds limit);

private:
    struct queue {
        std::deque<std::function<void()>> jobs;
        bool busy = false;       // a job is running
        bool ending = false;     // end() began: no job is taken
        bool ended = false;      // the thread has left its loop
        std::thread thread;      // started with the first job
    };
    guarded<queue> queue_;
    std::condition_variable changed_;

    void run();
};
