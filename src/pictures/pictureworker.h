#pragma once
// One thread that does a window's picture work (decoding, thumbnails, edits
// of picture files) in the order it was asked for, so that the GUI thread
// never waits for a picture. Jobs get no window: they hand their results to
// the GUI thread themselves, through the window's platform::window_link:
// the picture worker's one way back.
#include "platform/guarded.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>

class picture_worker {
public:
    // Whether a job still runs when its window goes before it started.
    enum class when_closing {
        drop,     // work for the window alone (thumbnails, previews)
        finish,   // work on the seller's files (edits, copies)
    };

    picture_worker();
    // Drops the jobs not yet started that may be dropped and returns at
    // once: the thread finishes the job it is running and those that must
    // finish on its own, then ends (its jobs find their window gone and hand
    // nothing back). Never waits for a job.
    ~picture_worker();
    picture_worker(const picture_worker&) = delete;
    picture_worker& operator=(const picture_worker&) = delete;

    // Queues a job. Any thread. A job that throws is dropped.
    void post(std::function<void()> job, when_closing closing = when_closing::drop);

    // Waits until the threads of every worker destroyed so far have ended,
    // so that edits of the seller's files are whole before the program ends.
    // The application's exit, and tests.
    static void wait_for_finishing();

private:
    struct queued {
        std::function<void()> job;
        when_closing closing;
    };
    // Shared by the worker and its thread, which may outlive it.
    struct queue {
        std::deque<queued> jobs;
        bool stopping = false;
    };
    struct queue_state {
        guarded<queue> queued;
        std::condition_variable wake;   // a job was queued, or the stop
    };
    static void run(std::shared_ptr<queue_state> state);

    std::shared_ptr<queue_state> state;
};
