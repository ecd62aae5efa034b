#pragma once
// Waiting in tests for what other threads do, with a limit.
#include "support/deadline.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace testing_support {

// Polls condition until it holds (true) or the limit has passed (false).
template <class F>
bool eventually(F condition, std::chrono::milliseconds limit = fault_deadline)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs f on a thread of its own and tells whether it finished within the time.
template <class F>
bool finishes(F f, std::chrono::milliseconds limit = fault_deadline)
{
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    std::thread([f, done]() mutable {
        try {
            f();
        } catch (...) {
        }
        done->set_value();
    }).detach();
    return future.wait_for(limit) == std::future_status::ready;
}

}
