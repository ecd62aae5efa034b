#include "platform/cookiestore.h"

#include "platform/knownfolders.h"

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex path_mutex;
std::optional<std::string>& path_value()
{
    static std::optional<std::string> path;   // unset: the default file
    return path;
}

}

void set_cookie_file(std::string path)
{
    std::lock_guard lock(path_mutex);
    path_value() = std::move(path);
}

void use_default_cookie_file()
{
    std::lock_guard lock(path_mutex);
    path_value().reset();
}

std::string cookie_file()
{
    std::lock_guard lock(path_mutex);
    return path_value() ? *path_value() : default_cookie_file();
}

std::string default_cookie_file()
{
    return join_path(join_path(app_data_folder(), "Partwright"), "cookies.txt");
}

bool prepare_cookie_file(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !create_folders(path.substr(0, slash)))
        return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

std::mutex& cookie_file_lock()
{
    static std::mutex m;
    return m;
}

}
