/*
 * Gives the folder of the running program, read from /proc/self/exe, unless tests have set one of
 * their own.
 */
#include "platform/programfolder.h"

#include "platform/guarded.h"

#include <limits.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace platform {

namespace {

guarded<std::string> override_folder;   // tests: empty, the program's own

}

std::string program_folder()
{
    if (std::string folder = override_folder.copy(); !folder.empty())
        return folder;
    char path[PATH_MAX];
    // Reads one byte less than the buffer, since readlink writes no terminating null; a failure
    // (-1) or an empty result leaves program empty and the folder ".".
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string program = n > 0 ? std::string(path, size_t(n)) : std::string();
    const size_t slash = program.rfind('/');
    // For example, /opt/app/bin/prog gives /opt/app/bin.
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

void set_program_folder_for_tests(std::string folder)
{
    *override_folder.locked() = std::move(folder);
}

}
