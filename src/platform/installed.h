#pragma once
// Process-wide state with an owner: the application makes the value,
// installs it before any use and ends it at its own end; the code that uses
// it reaches it through current(). A program without an application (the
// tests, the tools) gets one of its own on first use, which lives as long
// as the process (never destroyed: work still running off the main thread
// may reach it while the process ends).
//
//     class save_queues : public platform::installed<save_queues> { ... };
//     save_queues::current().get<save_queue>(...);      // any user
//     saves = std::make_unique<save_queues>();           // the application
//     save_queues::install(saves.get());
//     ...
//     save_queues::install(nullptr);                     // at its end
//     saves.reset();
#include <atomic>

namespace platform {

template <class T>
class installed {
public:
    // The installed value, else the process's own.
    static T& current()
    {
        if (T* value = slot().load())
            return *value;
        static T* const own = new T;
        return *own;
    }
    // Installs a value (nullptr: back to the process's own). Any thread.
    static void install(T* value) { slot().store(value); }

protected:
    installed() = default;
    ~installed() = default;

private:
    static std::atomic<T*>& slot()
    {
        static std::atomic<T*> value{nullptr};
        return value;
    }
};

}
