/*
 * Every change to a variable goes through put, which first waits until neither background work nor
 * an HTTP transfer runs, so threads reading the environment are not caught mid-change.
 * scoped_environment keeps the value found at construction (nullopt when unset) and restores it
 * through the same wait when destroyed.
 */
#include "support/environment.h"

#include "platform/background.h"
#include "platform/httptransfers.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace testing_support {

namespace {

void put(const char* name, const std::optional<std::string>& value)
{
    // The change is made even when the wait gives up and returns false.
    wait_until_no_thread_reads_the_environment();
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

std::optional<std::string> now(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

}

bool wait_until_no_thread_reads_the_environment()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const bool work = platform::background_work_idle();
        // A zero wait polls the transfers without blocking; the loop does the waiting, in 2 ms
        // steps for up to 30 s.
        const bool transfers = platform::http_transfers::current().wait_idle(std::chrono::milliseconds(0));
        if (work && transfers)
            return true;
        if (std::chrono::steady_clock::now() >= end) {
            // When both are still running, only the HTTP transfer is named.
            std::fprintf(stderr, "the environment changed with %s still running\n",
                         !transfers ? "an HTTP transfer" : "background work");
            return false;
        }
        // Work may wait for the GUI thread (its outcome, a question): on
        // that thread, let it through.
        if (wxTheApp && wxThread::IsMain())
            wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void set_environment(const char* name, const std::string& value)
{
    put(name, value);
}

void unset_environment(const char* name)
{
    put(name, std::nullopt);
}

scoped_environment::scoped_environment(const char* name, std::optional<std::string> value)
    : name_(name), before_(now(name))
{
    put(name_, value);
}

// The destructor still restores the value found here, whether or not set() ran.
scoped_environment::scoped_environment(const char* name) : name_(name), before_(now(name)) {}

scoped_environment::~scoped_environment()
{
    put(name_, before_);
}

void scoped_environment::set(const std::optional<std::string>& value)
{
    put(name_, value);
}

}
