#include "rawrequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzz {

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "raw request: %s\n", what);
    std::abort();
}

}

std::string exchange(int port, std::string_view request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("no socket");
    // Each connection ends in TIME_WAIT on this side, which holds its port
    // for a minute: a run opens far more connections than there are ports,
    // so they come from ever other addresses of the loopback network.
    static std::uint32_t next_source = 0;
    next_source = next_source % 65534 + 1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl((127u << 24) | (1u << 16) | next_source);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)
        fail(std::strerror(errno));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // A signal (libFuzzer's timer) may interrupt the call; the connection
        // then goes on by itself, and its outcome is asked once it is done.
        if (errno != EINTR)
            fail(std::strerror(errno));
        pollfd p{fd, POLLOUT, 0};
        while (::poll(&p, 1, 5000) < 0 && errno == EINTR) {
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (!(p.revents & POLLOUT) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            fail(error ? std::strerror(error) : "the connection was not made within 5 seconds");
    }

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto left_ms = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                       .count());
    };
    std::string reply;
    size_t sent = 0;
    bool sending = true;
    for (;;) {
        if (sending && sent == request.size()) {
            ::shutdown(fd, SHUT_WR);
            sending = false;
        }
        pollfd p{fd, short(POLLIN | (sending ? POLLOUT : 0)), 0};
        const int left = left_ms();
        if (left <= 0)
            fail("the server held the connection for more than 5 seconds");
        const int r = ::poll(&p, 1, left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        if (p.revents & POLLIN || (p.revents & (POLLHUP | POLLERR))) {
            char buffer[8192];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                reply.append(buffer, size_t(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            break;   // closed (or reset) by the server
        }
        if (sending && (p.revents & POLLOUT)) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += size_t(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                sending = false;   // the server stopped reading: its answer follows
        }
    }
    ::close(fd);
    return reply;
}

}
