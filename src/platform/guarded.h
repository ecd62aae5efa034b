#pragma once
// A value and the mutex that guards it, together: the value is reached only
// through a handle that holds the lock, so no reader can forget it.
//
//     guarded<std::vector<part>> parts;
//     parts.locked()->push_back(p);            // one statement
//     { auto list = parts.locked(); ... }      // a block
//     parts.with([](auto& list) { ... });      // a function
//
// With a recursive mutex a thread that holds the handle may take it again.
// The lock is never handed out on its own.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

template <class T, class Mutex = std::mutex>
class guarded {
public:
    // The value under its lock for as long as the handle lives.
    class handle {
    public:
        handle(Mutex& m, T& value) : lock_(m), value_(&value) {}
        handle(std::unique_lock<Mutex> lock, T& value) : lock_(std::move(lock)), value_(&value) {}
        T& operator*() const { return *value_; }
        T* operator->() const { return value_; }
        // Lets the lock go until `changed` is notified and ready(value)
        // holds (a value that others change and announce); with a limit,
        // false when the limit came first. For a std::mutex.
        template <class Ready>
        void wait(std::condition_variable& changed, Ready ready)
        {
            changed.wait(lock_, [&] { return ready(*value_); });
        }
        template <class Rep, class Period, class Ready>
        bool wait_for(std::condition_variable& changed, const std::chrono::duration<Rep, Period>& limit, Ready ready)
        {
            return changed.wait_for(lock_, limit, [&] { return ready(*value_); });
        }
        template <class Clock, class Duration, class Ready>
        bool wait_until(std::condition_variable& changed, const std::chrono::time_point<Clock, Duration>& until,
                        Ready ready)
        {
            return changed.wait_until(lock_, until, [&] { return ready(*value_); });
        }

    private:
        std::unique_lock<Mutex> lock_;
        T* value_;
    };

    guarded() = default;
    template <class... Args>
    explicit guarded(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...)
    {
    }
    guarded(const guarded&) = delete;
    guarded& operator=(const guarded&) = delete;

    handle locked() { return handle(mutex_, value_); }
    // The handle when the lock is free now, else nothing (never waits).
    std::optional<handle> try_locked()
    {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock())
            return std::nullopt;
        return handle(std::move(lock), value_);
    }

    // Runs f(value) under the lock and returns what it returns.
    template <class F>
    decltype(auto) with(F&& f)
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(value_);
    }

    // A copy of the value, taken under the lock.
    T copy()
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    Mutex mutex_;
    T value_{};
};
