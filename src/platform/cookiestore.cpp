/*
 * Keeps the process's cookie file path behind a lock, falling back to the default file when no
 * path is set. The file is opened with mode 0600 and reduced to libcurl-ready lines. A single
 * guarded jar serialises the client transfers that read and write it.
 */
#include "platform/cookiestore.h"

#include "platform/guarded.h"
#include "platform/knownfolders.h"

#include <fstream>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Unset and an empty string differ: unset means the default file, while "" is kept as a path.
guarded<std::optional<std::string>> path_value;   // unset: the default file

}

void set_cookie_file(std::string path)
{
    *path_value.locked() = std::move(path);
}

void use_default_cookie_file()
{
    path_value.locked()->reset();
}

std::string cookie_file()
{
    // The value is copied under the lock, so default_cookie_file() runs without holding it.
    const std::optional<std::string> path = path_value.copy();
    return path ? *path : default_cookie_file();
}

std::string default_cookie_file()
{
    return join_path(join_path(app_data_folder(), "Partwright"), "cookies.txt");
}

bool prepare_cookie_file(const std::string& path)
{
    auto slash = path.find_last_of('/');
    // slash > 0 skips the folder for a path like "/cookies.txt", whose folder is the root.
    if (slash != std::string::npos && slash > 0 && !create_folders(path.substr(0, slash)))
        return false;
    // There is no O_TRUNC, so an existing file keeps its cookies; the mode argument applies only
    // when the file is created, so fchmod resets an existing file to 0600.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

std::vector<std::string> client_cookie_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || (line[0] == '#' && line.rfind("#HttpOnly_", 0) != 0))
            continue;
        size_t tab = 0;
        // Each pass finds the next tab; after seven passes, tab is the tab ending the seventh
        // field. For "a\tb\tc\td\te\tf\tg\tNone", the text from the seventh tab on is cut. A line
        // with fewer tabs ends with npos and is kept whole.
        for (int field = 0; field < 7 && tab != std::string::npos; ++field)
            tab = line.find('\t', field ? tab + 1 : 0);
        if (tab != std::string::npos)
            line.erase(tab);   // the fields after the seventh
        lines.push_back(std::move(line));
    }
    return lines;
}

guarded<client_cookie_jar>& client_cookies()
{
    // Allocated and never deleted, so the jar is never destroyed during the process's shutdown.
    static auto* jar = new guarded<client_cookie_jar>;
    return *jar;
}

}
