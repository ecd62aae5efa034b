#pragma once
// The web engine's web processes (WebKitWebProcess) that a process started
// and that are still there: whether a warm-up started one, and whether
// they end with what they served.
#include <set>
#include <sys/types.h>

namespace testing_support {

// The living web processes whose parent is `parent`.
std::set<pid_t> web_processes_of(pid_t parent);

// Whether the process is there and not a zombie (one whose parent ended
// and that nobody reaped counts as ended).
bool process_running(pid_t pid);

}
