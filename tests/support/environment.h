#pragma once
// Changes to the environment made by tests. The program's own threads read
// the environment while they work (libcurl looks up the proxy variables for
// every transfer, on the network threads and in background work; the
// temporary folder is looked up where copies are written) and glibc's
// getenv takes no lock, so a change made while the work of an earlier
// window is still under way can pull the string from under it. Every
// change here first waits until no transfer and no background work runs.
#include <optional>
#include <string>

namespace testing_support {

// Sets a variable (nullopt: unsets it) for the life of the object, then
// puts back what was there.
class scoped_environment {
public:
    scoped_environment(const char* name, std::optional<std::string> value);
    // Leaves the variable as it is until set() changes it.
    explicit scoped_environment(const char* name);
    ~scoped_environment();
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;

    void set(const std::optional<std::string>& value);

private:
    const char* name_;
    std::optional<std::string> before_;
};

// A change with no putting back (a variable that a temp_home or a
// scoped_environment of the test puts back).
void set_environment(const char* name, const std::string& value);
void unset_environment(const char* name);

// The wait itself (before a change of the process's locale, too): true when nothing was running; after a bound only a
// fault exceeds, it says on stderr what still ran and returns false.
bool wait_until_no_thread_reads_the_environment();

}
