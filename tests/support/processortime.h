#pragma once
// The processor time a reader takes, for the tests that show a reader of
// outside input is linear: its thread's time, which other work on a loaded
// machine hardly changes (the clock's time would), compared with a budget
// for each 256 KiB begun, as the fuzz replay judges its inputs.
#include <cstddef>
#include <ctime>

namespace testing_support {

template <class F>
double processor_seconds(F&& f)
{
    timespec begin{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &begin);
    f();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return double(end.tv_sec - begin.tv_sec) + double(end.tv_nsec - begin.tv_nsec) / 1e9;
}

// `each` seconds for each 256 KiB begun of an input of `bytes`.
inline double budget_seconds(std::size_t bytes, double each)
{
    const std::size_t chunk = 256 * 1024;
    return each * double((bytes + chunk - 1) / chunk);
}

// The sizes a linear reader is timed at: a large reply and four times it.
inline constexpr std::size_t timed_sizes[] = {256 * 1024, 1024 * 1024};

}
