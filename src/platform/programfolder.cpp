#include "platform/programfolder.h"

#include <limits.h>
#include <unistd.h>

#include <mutex>

namespace platform {

namespace {

std::mutex override_mutex;
std::string& override_folder()
{
    static std::string folder;
    return folder;
}

}

std::string program_folder()
{
    {
        std::lock_guard lock(override_mutex);
        if (!override_folder().empty())
            return override_folder();
    }
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string program = n > 0 ? std::string(path, size_t(n)) : std::string();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

void set_program_folder_for_tests(std::string folder)
{
    std::lock_guard lock(override_mutex);
    override_folder() = std::move(folder);
}

}
