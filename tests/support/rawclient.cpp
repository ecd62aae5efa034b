/*
 * Provides a blocking TCP client to loopback that sends and reads bytes untouched, and helpers
 * that split a raw HTTP reply into status, head and body. fd_ holds -1 whenever the socket failed
 * or was closed; connected(), send() and the reading loop check it, and close() puts it back to
 * -1. raw_exchange and raw_get build one connection per request and read until the server closes
 * or the time-out passes.
 */
#include "support/rawclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace testing_support {

raw_connection::raw_connection(int port, const char* from)
{
    // Binding the source address before connecting makes the server see the chosen 127.x address;
    // with port 0, the system picks the source port.
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    // A bad address or a failed bind leaves fd_ at -1, so connected() is false.
    if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        close();
        return;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        close();
}

raw_connection::~raw_connection()
{
    close();
}

void raw_connection::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Setting -1 makes a second close, or the destructor after close(), do nothing.
    fd_ = -1;
}

bool raw_connection::send(const std::string& bytes)
{
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a peer's close into an error return instead of a SIGPIPE that would
        // end the test process.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    // Empty bytes on a live connection give true.
    return fd_ >= 0;
}

bool raw_connection::closed_within(std::chrono::milliseconds timeout, std::string* received)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char buf[4096];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A recv of 0 (end of file) or an error other than EINTR, such as a reset, both count as
        // closed.
        if (n <= 0)
            return true;
        if (received)
            received->append(buf, size_t(n));
    }
    return true;
}

std::string raw_connection::read_all(std::chrono::milliseconds timeout)
{
    std::string out;
    // The result is ignored, so after a time-out the caller still gets whatever arrived.
    closed_within(timeout, &out);
    return out;
}

std::string raw_exchange(int port, const std::string& request, std::chrono::milliseconds timeout)
{
    raw_connection c(port);
    if (!c.connected() || !c.send(request))
        return {};
    return c.read_all(timeout);
}

std::string raw_get(int port, const std::string& target)
{
    return raw_exchange(port, "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

std::string raw_reply::header(const std::string& name) const
{
    // The first CRLF ends the status line, so the search starts at the second line and the status
    // line never matches.
    size_t at = head.find("\r\n");
    while (at != std::string::npos) {
        size_t next = head.find("\r\n", at + 2);
        std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        size_t colon = line.find(':');
        // colon == name.size() demands the whole name: asking for "Content" does not match a
        // "Content-Type" line.
        if (colon != std::string::npos && colon == name.size() && strncasecmp(line.c_str(), name.c_str(), colon) == 0) {
            size_t v = colon + 1;
            // Only leading spaces are skipped; the rest of the line, trailing spaces included, is
            // the value.
            while (v < line.size() && line[v] == ' ')
                ++v;
            return line.substr(v);
        }
        at = next;
    }
    return {};
}

raw_reply parse_raw_reply(const std::string& bytes)
{
    raw_reply r;
    size_t end = bytes.find("\r\n\r\n");
    // Without a blank line, all bytes become head and body stays empty.
    r.head = bytes.substr(0, end);
    if (end != std::string::npos)
        r.body = bytes.substr(end + 4);
    r.status_line = r.head.substr(0, r.head.find("\r\n"));
    size_t sp = r.status_line.find(' ');
    if (sp != std::string::npos)
        r.status = std::atoi(r.status_line.c_str() + sp + 1);
    return r;
}

}
