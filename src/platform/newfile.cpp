/*
 * Turns a name or address from a device into a base file name, then writes bytes to a new file
 * under it. write_new_file tries the names from numbered_file_name in turn. Exclusive creation
 * means an existing file is never opened.
 */
#include "platform/newfile.h"

#include "platform/knownfolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::string base_file_name(std::string_view text, std::string_view fallback)
{
    auto end = text.find_first_of("?#");
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    auto slash = text.find_last_of("/\\");
    if (slash != std::string_view::npos)
        text = text.substr(slash + 1);
    if (text.empty() || text == "." || text == "..")
        return std::string(fallback);
    return safe_file_name(text);
}

std::string numbered_file_name(std::string_view name, int n)
{
    if (n <= 1)
        return std::string(name);
    auto dot = name.find_last_of('.');
    // A leading dot counts as no extension, so ".notes" with n 2 gives ".notes (2)". Only the last
    // dot splits the name: "a.tar.gz" gives "a.tar (2).gz".
    if (dot == 0 || dot == std::string_view::npos)
        dot = name.size();
    return std::string(name.substr(0, dot)) + " (" + std::to_string(n) + ")" + std::string(name.substr(dot));
}

std::string write_new_file(const std::string& folder, const std::string& name, std::string_view bytes)
{
    for (int n = 1; n < 10000; ++n) {
        std::string path = join_path(folder, numbered_file_name(name, n));
        // O_EXCL makes the open fail with EEXIST rather than replace a file. That error moves on
        // to the next number; any other error ends the attempt.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const char* p = bytes.data();
        size_t left = bytes.size();
        bool good = true;
        while (left > 0) {
            ssize_t k = ::write(fd, p, left);
            if (k < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as a failure, so the loop cannot spin.
            if (k <= 0) {
                good = false;
                break;
            }
            p += k;
            left -= size_t(k);
        }
        if (::close(fd) != 0)
            good = false;
        // A failed write or close unlinks the partial file. Running out of numbers after 9999 also
        // returns empty.
        if (!good) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

}
