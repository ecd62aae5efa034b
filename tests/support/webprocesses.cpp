#include "support/webprocesses.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

namespace {

// Empty when the file cannot be read: a process that ends while its files
// are read makes the read fail (the library throws on it).
std::string read_whole(const std::string& path)
{
    try {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return {};
    }
}

// The state letter and parent of a process; false when it is gone.
bool read_stat(const std::string& folder, char& state, int& ppid)
{
    // "pid (name) state ppid ...": the name may hold spaces and brackets.
    const std::string stat = read_whole(folder + "/stat");
    const size_t after_name = stat.rfind(')');
    return after_name != std::string::npos &&
           std::sscanf(stat.c_str() + after_name + 1, " %c %d", &state, &ppid) == 2;
}

}

bool process_running(pid_t pid)
{
    char state = 0;
    int ppid = 0;
    return read_stat("/proc/" + std::to_string(pid), state, ppid) && state != 'Z';
}

std::set<pid_t> web_processes_of(pid_t parent)
{
    std::set<pid_t> out;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return out;
    while (dirent* entry = ::readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        char state = 0;
        int ppid = 0;
        if (!read_stat(folder, state, ppid) || ppid != parent || state == 'Z')
            continue;
        if (read_whole(folder + "/cmdline").find("WebKitWebProcess") != std::string::npos)
            out.insert(pid);
    }
    ::closedir(proc);
    return out;
}

}
