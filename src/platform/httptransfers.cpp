/*
 * Feeds asynchronous requests through one locked queue to worker threads that deliver each; end()
 * marks the set ended and joins the workers once the queue is drained.
 */
#include "platform/httptransfers.h"

#include "platform/httprequest.h"

#include <utility>

namespace platform {

http_transfers::http_transfers() = default;

http_transfers::~http_transfers()
{
    end();
}

void http_transfers::post(HttpRequest* request)
{
    {
        auto s = state_.locked();
        if (!s->ended) {
            s->queue.push_back(request);
            if (s->threads.empty())
                for (unsigned i = 0; i < http_worker_count(); ++i)
                    s->threads.emplace_back([this] { run(); });
            queued_.notify_one();
            return;
        }
    }
    // Reached only after end(): the request is delivered at once on the caller's thread, outside
    // the lock.
    request->deliver();
}

void http_transfers::stop()
{
    stopped_ = true;
}

void http_transfers::allow()
{
    stopped_ = false;
}

bool http_transfers::wait_idle(std::chrono::milliseconds limit)
{
    return state_.locked().wait_for(idle_, limit, [](const state& s) { return s.queue.empty() && s.running == 0; });
}

void http_transfers::end()
{
    stop();
    std::vector<std::thread> threads;
    {
        auto s = state_.locked();
        s->ended = true;
        threads = std::move(s->threads);
    }
    queued_.notify_all();
    // The threads are joined outside the lock, which the workers need in order to drain the queue.
    for (std::thread& t : threads)
        t.join();
}

void http_transfers::run()
{
    for (;;) {
        HttpRequest* request;
        {
            auto s = state_.locked();
            s.wait(queued_, [](const state& now) { return !now.queue.empty() || now.ended; });
            // After end() a worker still delivers what is queued, and it returns only once the
            // queue is empty.
            if (s->queue.empty())
                return;
            request = s->queue.front();
            s->queue.pop_front();
            // The count goes up in the same locked step as the pop, so wait_idle never sees a
            // request in hand as idle.
            ++s->running;
        }
        request->deliver();
        {
            auto s = state_.locked();
            --s->running;
        }
        idle_.notify_all();
    }
}

}
