#pragma once
// One thread that does a window's picture work (decoding, thumbnails, edits
// of picture files) in the order it was asked for, so that the GUI thread
// never waits for a picture. Jobs get no window: they hand their results to
// the GUI thread themselves, through the window's platform::window_link:
// the picture worker's one way back.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class picture_worker {
public:
    // Whether a job still runs when its window goes before it started.
    enum class when_closing {
        drop,     // work for the window alone (thumbnails, previews)
        finish,   // work on the seller's files (edits, copies)
    };

    picture_worker();
    // Drops the jobs not yet started that may be dropped, runs those that
    // must finish to their end, then ends the thread.
    ~picture_worker();
    picture_worker(const picture_worker&) = delete;
    picture_worker& operator=(const picture_worker&) = delete;

    // Queues a job. Any thread. A job that throws is dropped.
    void post(std::function<void()> job, when_closing closing = when_closing::drop);

private:
    struct queued {
        std::function<void()> job;
        when_closing closing;
    };
    void run();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<queued> jobs;
    bool stopping = false;
    std::thread thread;
};
