/*
 * Keeps one running process per folder: the constructor tries a non-blocking exclusive lock on
 * instance.lock, and the holder calls listen to serve a Unix socket beside it, while a later
 * process calls ask_first_to_raise to connect and exchange the fixed texts "raise\n" and "ok\n". A
 * connection counts only when SO_PEERCRED shows the peer runs as this user. The destructor stops
 * the listening thread before closing and unlinking the socket, and releases the lock last.
 */
#include "platform/singleinstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

constexpr char instance_raise_request[] = "raise\n";
constexpr char instance_raise_answer[] = "ok\n";

// Creates each prefix of the path in turn with mode 0700, so "/a/b" makes "/a" then "/a/b";
// searching from at + 1 skips a leading slash. EEXIST is accepted, so the final stat decides, and
// an existing non-directory fails.
bool make_instance_folder(const std::string& folder)
{
    std::string path;
    size_t at = 0;
    while (at != std::string::npos) {
        at = folder.find('/', at + 1);
        path = folder.substr(0, at);
        if (!path.empty() && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The socket's address; false when the path does not fit into one.
bool instance_socket_address(const std::string& folder, sockaddr_un& addr)
{
    const std::string path = folder + "/instance.sock";
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The path must be shorter than sun_path so that the terminating NUL, copied by the memcpy,
    // still fits.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peer_is_same_user(int fd)
{
    ucred peer{};
    socklen_t len = sizeof peer;
    // Compares the uid of the process at the other end of the connection with this process's uid.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == ::getuid();
}

// Waits up to ms for fd to become readable (or writable); false on time-out.
bool wait_instance_socket(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    // poll is retried with the full time after a signal; a result of 1 means the one descriptor
    // has an event.
    return r == 1;
}

// Reads until the text has come in full (short requests and answers only).
bool read_instance_text(int fd, const char* expected, int timeout_ms)
{
    // Reads never ask for more than the bytes still expected, so nothing beyond the text is taken
    // off the socket; a single deadline covers every wait, and end of stream or a mismatch gives
    // false.
    const size_t size = std::strlen(expected);
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.size() < size) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !wait_instance_socket(fd, POLLIN, int(left)))
            return false;
        char buf[16];
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, size - got.size()));
        if (n <= 0)
            return false;
        got.append(buf, size_t(n));
    }
    return got == expected;
}

bool send_instance_text(int fd, const char* text)
{
    size_t size = std::strlen(text);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; the loop
        // continues after partial sends.
        const ssize_t n = ::send(fd, text, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        text += n;
        size -= size_t(n);
    }
    return true;
}

}

single_instance::single_instance(const std::string& folder) : folder_(folder)
{
    if (!make_instance_folder(folder_))
        return;
    const std::string path = folder_ + "/instance.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // The folder counts as usable once the lock file opens; failing to take the lock only leaves
    // lock_fd_ at -1, so first() is then false.
    usable_ = true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        lock_fd_ = fd;
    else
        ::close(fd);
}

single_instance::~single_instance()
{
    // The listening thread checks stop_ after each 100 ms wait, so the join returns once any
    // request in progress has finished.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        sockaddr_un addr;
        if (instance_socket_address(folder_, addr))
            ::unlink(addr.sun_path);
    }
    if (lock_fd_ >= 0)
        ::close(lock_fd_);
}

bool single_instance::listen(std::function<void()> on_raise)
{
    sockaddr_un addr;
    if (lock_fd_ < 0 || listen_fd_ >= 0 || !instance_socket_address(folder_, addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Holding the lock, this process owns the name: a socket left by one
    // that ended goes.
    ::unlink(addr.sun_path);
    // The umask is narrowed around bind so that the socket file is created for the owner only.
    const mode_t old_mask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old_mask);
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    listen_fd_ = fd;
    // on_raise runs on this thread, and "ok\n" is sent only after it returns.
    thread_ = std::thread([this, fd, on_raise = std::move(on_raise)] {
        while (!stop_) {
            if (!wait_instance_socket(fd, POLLIN, 100))
                continue;
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            if (peer_is_same_user(client) && read_instance_text(client, instance_raise_request, 2000)) {
                on_raise();
                send_instance_text(client, instance_raise_answer);
            }
            ::close(client);
        }
    });
    return true;
}

bool single_instance::ask_first_to_raise(int timeout_ms) const
{
    sockaddr_un addr;
    if (first() || !instance_socket_address(folder_, addr))
        return false;
    // The first process may still be setting up its socket.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // A failed connect is retried every 50 ms until the deadline, in case the first process
        // has not yet bound its socket.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            const bool answered = peer_is_same_user(fd) && send_instance_text(fd, instance_raise_request) &&
                                  read_instance_text(fd, instance_raise_answer, int(std::max<long long>(left.count(), 500)));
            ::close(fd);
            return answered;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}
