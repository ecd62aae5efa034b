/*
 * Writes a file through a hidden temporary file in the same folder and renames it over the target,
 * so a reader finds either the whole old file or the whole new one. replace_file builds the
 * temporary name, hands its path to the caller's writer, flushes the result and renames it.
 * sync_folder_of then flushes the folder, so that the rename itself also reaches the disk.
 */
#include "platform/replacefile.h"

#include "platform/asciitext.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string extension_of(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot that lies before the last slash belongs to a folder name and is no extension:
    // "a.d/file" gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

}

bool replace_file(const std::string& path, const std::function<bool(const std::string& temp)>& write,
                  std::string* error)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string extension = extension_of(name);
    std::string stem = name.substr(0, name.size() - extension.size());
    // Example: "/d/parts.csv" gives "/d/.parts.XXXXXX.csv". The leading dot hides the file, and
    // the suffix length passed to mkstemps keeps ".csv" after the six generated characters.
    std::string pattern = folder + "/." + stem + ".XXXXXX" + extension;
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemps(temp.data(), int(extension.size()));
    if (fd < 0) {
        set_error(error, "Cannot create a file in " + folder + ": " + std::strerror(errno));
        return false;
    }
    // The new file keeps the old one's permissions.
    struct stat old_stat{};
    // mkstemps creates the file as 0600; an existing target's mode is copied, and a new target
    // gets 0644.
    if (::stat(path.c_str(), &old_stat) == 0)
        (void)::fchmod(fd, old_stat.st_mode & 07777);
    else
        (void)::fchmod(fd, 0644);
    ::close(fd);
    // The descriptor is already closed, so the writer opens the path itself.
    const std::string temp_path(temp.data());
    bool written = false;
    // A writer that throws counts as a failed write, so the temporary file is still removed.
    try {
        written = write(temp_path);
    } catch (...) {
        written = false;
    }
    if (written) {
        // The file is reopened only to fsync it; without this flush the rename could reach the
        // disk before the data does.
        const int sync_fd = ::open(temp_path.c_str(), O_RDONLY | O_CLOEXEC);
        written = sync_fd >= 0 && ::fsync(sync_fd) == 0;
        if (sync_fd >= 0)
            ::close(sync_fd);
    }
    // Both a false return and a failed flush leave the target untouched and remove the temporary
    // file.
    if (!written) {
        ::unlink(temp_path.c_str());
        set_error(error, "Cannot write " + path);
        return false;
    }
    // rename replaces the target in one step, so no reader sees a file that is half written.
    if (::rename(temp_path.c_str(), path.c_str()) != 0) {
        set_error(error, "Cannot replace " + path + ": " + std::strerror(errno));
        ::unlink(temp_path.c_str());
        return false;
    }
    // The file is in place; a folder that cannot be flushed leaves it there
    // all the same (it is then only as safe as the file system makes it).
    (void)sync_folder_of(path);
    return true;
}

bool sync_folder_of(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // "/x" gives "/" rather than an empty folder name, and a bare name gives the current folder.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}
