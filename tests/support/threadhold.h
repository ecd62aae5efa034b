#pragma once
// Holding another thread at one step of its work until the test lets it go.
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace testing_support {

// The held thread calls wait(); the test sees reached turn true and calls
// release() when the thread may go on.
struct thread_hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::atomic<bool> reached{false};

    void wait()
    {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

}
