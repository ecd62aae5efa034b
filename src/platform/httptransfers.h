#pragma once
// The program's HTTP transfers as a whole: the network threads that run the
// asynchronous requests (platform/httprequest.h) from one queue, the count
// of those being handled, and the stop at the program's end. The
// application owns the set (platform/installed.h): at its end it stops the
// transfers, waits for them within a bound and ends the set; a program
// without an application has one of its own for the process.
#include "platform/guarded.h"
#include "platform/installed.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

class HttpRequest;

namespace platform {

class http_transfers : public installed<http_transfers> {
public:
    http_transfers();
    // end()
    ~http_transfers();
    http_transfers(const http_transfers&) = delete;
    http_transfers& operator=(const http_transfers&) = delete;

    // Queues an asynchronous request for the network threads (the first
    // starts them). After end() the request is delivered at once on the
    // caller's thread, as a stopped transfer.
    void post(HttpRequest* request);

    // The program's end: every transfer under way or begun from now on
    // stops (within about a second: curl looks at the stop while it waits
    // for data) and fails with transfer_stopped, which tells no one, marks
    // no outage and goes to an asynchronous request's on_failure without a
    // notice. Any thread.
    void stop();
    // Tests: transfers go again.
    void allow();
    bool stopped() const { return stopped_.load(); }

    // Waits up to `limit` until no asynchronous request is queued, sent or
    // handled on the network threads (their completions run there too);
    // true when none is.
    bool wait_idle(std::chrono::milliseconds limit);

    // Stops the transfers and ends the network threads once each has
    // delivered the request in its hands (the application ends the set
    // only once wait_idle said none was left).
    void end();

private:
    struct state {
        std::deque<HttpRequest*> queue;
        int running = 0;
        bool ended = false;
        std::vector<std::thread> threads;
    };
    void run();

    guarded<state> state_;
    std::condition_variable queued_;   // a request was queued, or the end
    std::condition_variable idle_;     // a delivery ended
    std::atomic<bool> stopped_{false};
};

}
