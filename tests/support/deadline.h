#pragma once
// How long a test waits for a condition before it calls the wait failed.
// Only a fault takes this long: a passing test goes on as soon as its
// condition holds, so the bound is set for a machine loaded several times
// over its cores (sanitizers, parallel builds beside the suite), not for
// a quiet one.
#include <chrono>

namespace testing_support {

inline constexpr int fault_deadline_ms = 60000;
inline constexpr std::chrono::milliseconds fault_deadline{fault_deadline_ms};

}
