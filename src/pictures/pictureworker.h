#pragma once
// One thread that does a window's picture work (decoding, thumbnails, edits
// of picture files) in the order it was asked for, so that the GUI thread
// never waits for a picture. Jobs get no window: they hand their results to
// the GUI thread themselves, through the window's alive guard.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class picture_worker {
public:
    picture_worker();
    // Drops the jobs not yet started and waits for the running one.
    ~picture_worker();
    picture_worker(const picture_worker&) = delete;
    picture_worker& operator=(const picture_worker&) = delete;

    // Queues a job. Any thread. A job that throws is dropped.
    void post(std::function<void()> job);

private:
    void run();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;
};
