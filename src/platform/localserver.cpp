#include "platform/localserver.h"

#include "platform/guarded.h"
#include "platform/runningcount.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

namespace {

using clock_type = std::chrono::steady_clock;

// Set by send_nothing(); seen and removed by the connection before anything is sent.
const char* const send_nothing_header = "X-Local-Server-Send-Nothing";

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view header_name(std::string_view line)
{
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? line : line.substr(0, colon);
}

// Waits for the socket to become readable or writable; false on time-out or error.
bool wait_for(int fd, short events, long long ms)
{
    if (ms <= 0)
        return false;
    const auto until = clock_type::now() + std::chrono::milliseconds(ms);
    for (;;) {
        pollfd p{fd, events, 0};
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now()).count();
        if (left <= 0)
            return false;
        const int r = ::poll(&p, 1, int(std::min<long long>(left, 1 << 30)));
        if (r > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

void address_of(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                       : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ip.clear();
    port = -1;
    if (r != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// One accepted connection as cpp-httplib's stream: buffered reads bounded by
// the caps and time-outs, and a reply whose header block is rewritten into
// this server's HTTP/1.0 form.
class connection_stream final : public httplib::Stream {
public:
    connection_stream(int fd, const local_server_options& o)
        : fd_(fd), options_(o), deadline_(clock_type::now() + o.request_timeout),
          phase_deadline_(clock_type::now() + o.head_timeout)
    {
    }

    bool is_readable() const override
    {
        return pos_ < len_ || (!failed_ && wait_for(fd_, POLLIN, read_wait()));
    }

    bool is_writable() const override { return wait_for(fd_, POLLOUT, options_.write_timeout.count()); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (pos_ == len_) {
            const ssize_t got = fill();
            if (got <= 0)
                return got;
        }
        size_t n = std::min(size, len_ - pos_);
        // The caps count what the request has consumed, not what was read ahead.
        if (header_bytes_ == 0) {
            static const char end[] = "\r\n\r\n";
            for (size_t i = 0; i < n; ++i) {
                const char c = buffer_[pos_ + i];
                matched_ = c == end[matched_] ? matched_ + 1 : (c == '\r' ? 1 : 0);
                if (matched_ == 4) {
                    n = i + 1;
                    header_bytes_ = consumed_ + n;
                    phase_deadline_ = clock_type::now() + options_.body_start_timeout;
                    break;
                }
            }
            if (header_bytes_ == 0 ? consumed_ + n > options_.max_header_bytes
                                   : header_bytes_ > options_.max_header_bytes)
                return drop();
        } else if (consumed_ + n - header_bytes_ > options_.max_body_bytes) {
            return drop();
        }
        consumed_ += n;
        std::memcpy(ptr, buffer_ + pos_, n);
        pos_ += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (nothing_)
            return ssize_t(size);
        std::string patched;
        if (expect_header_) {
            const std::string_view text(ptr, size);
            const size_t end = text.find("\r\n\r\n");
            const bool interim = text.rfind("HTTP/1.1 1", 0) == 0;   // 100 Continue goes out as it is
            if (text.rfind("HTTP/1.", 0) == 0 && end != std::string_view::npos && !interim) {
                expect_header_ = false;
                const std::string_view block = text.substr(0, end + 4);
                if (has_header(block, send_nothing_header)) {
                    nothing_ = true;
                    return ssize_t(size);
                }
                patched = http10_header_block(std::string(block));
                patched.append(text.substr(end + 4));
                ptr = patched.data();
                if (!send_all(ptr, patched.size()))
                    return -1;
                return ssize_t(size);
            }
        }
        return send_all(ptr, size) ? ssize_t(size) : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    int fd_;
    const local_server_options& options_;
    clock_type::time_point deadline_;
    // The end of the head's time, then of the wait for the body's first byte.
    clock_type::time_point phase_deadline_;
    char buffer_[4096];
    size_t pos_ = 0;
    size_t len_ = 0;
    size_t consumed_ = 0;       // bytes of the request taken by the parser so far
    size_t header_bytes_ = 0;   // length of request line and headers, once their end was seen
    int matched_ = 0;           // how much of "\r\n\r\n" the last bytes matched
    bool failed_ = false;
    bool expect_header_ = true;
    bool nothing_ = false;

    long long read_wait() const
    {
        const auto now = clock_type::now();
        // Until the head has ended and the body begun, the shorter deadline
        // of that phase holds too.
        const bool waiting_phase = header_bytes_ == 0 || consumed_ == header_bytes_;
        const auto until = waiting_phase ? std::min(deadline_, phase_deadline_) : deadline_;
        const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        return std::min<long long>(left, options_.read_timeout.count());
    }

    static bool has_header(std::string_view block, std::string_view name)
    {
        size_t at = block.find("\r\n");
        while (at != std::string_view::npos && at + 2 < block.size()) {
            const size_t next = block.find("\r\n", at + 2);
            if (same_name(header_name(block.substr(at + 2, next - at - 2)), name))
                return true;
            at = next;
        }
        return false;
    }

    ssize_t drop()
    {
        failed_ = true;
        pos_ = len_ = 0;
        return -1;
    }

    // Reads the next chunk into the buffer; -1 when the connection must be dropped.
    ssize_t fill()
    {
        if (failed_)
            return -1;
        if (!wait_for(fd_, POLLIN, read_wait()))
            return drop();
        ssize_t got;
        do
            got = ::recv(fd_, buffer_, sizeof buffer_, 0);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return got;
        pos_ = 0;
        len_ = size_t(got);
        return got;
    }

    bool send_all(const char* ptr, size_t size)
    {
        while (size > 0) {
            if (!wait_for(fd_, POLLOUT, options_.write_timeout.count()))
                return false;
            const ssize_t sent = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                    continue;
                return false;
            }
            ptr += sent;
            size -= size_t(sent);
        }
        return true;
    }
};

}

namespace {

// Each connection on a thread of its own, started at once (the library's
// pool would leave a connection waiting behind those in hand, however idle
// they are); local_server::core closes those past its caps. Its end waits
// for every thread.
class connection_threads final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override
    {
        running_.started();
        try {
            std::thread([this, fn] {
                fn();
                running_.ended();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: served here, the accepting waits.
            fn();
            running_.ended();
        }
    }

    void shutdown() override { running_.wait_until_none(); }

private:
    running_count running_;
};

}

class local_server::core : public httplib::Server {
public:
    explicit core(const local_server_options& options) : options_(options) {}

    // The library listens with a queue of five connections not yet taken:
    // a burst of connections (a client opening many at once) would find it
    // full and wait for the system's retry, a second or more each.
    void widen_queue()
    {
        const socket_t s = svr_sock_;
        if (s != INVALID_SOCKET)
            ::listen(s, SOMAXCONN);
    }

    // Closes a socket that was bound but never served.
    void close_unserved()
    {
        const socket_t s = svr_sock_.exchange(INVALID_SOCKET);
        if (s != INVALID_SOCKET)
            ::close(s);
    }

    // Ends the reading side of every connection in hand (and of those still
    // queued, as they come up), so that none waits for its client any more.
    void wake_connections()
    {
        auto in_hand = in_hand_.locked();
        in_hand->stopping = true;
        for (int fd : in_hand->connections)
            ::shutdown(fd, SHUT_RD);
    }

private:
    struct connections_in_hand {
        std::set<int> connections;
        std::map<std::string, int> per_address;   // by client address
        bool stopping = false;
    };
    const local_server_options& options_;
    guarded<connections_in_hand> in_hand_;

    static std::string client_address(int fd)
    {
        std::string ip;
        int port = 0;
        address_of(fd, true, ip, port);
        return ip;
    }

    // Takes the connection into hand; false (and it is closed) when that
    // would go past a cap.
    bool take(int sock, const std::string& address)
    {
        auto in_hand = in_hand_.locked();
        const auto from = in_hand->per_address.find(address);
        const int from_address = from != in_hand->per_address.end() ? from->second : 0;
        if (int(in_hand->connections.size()) >= options_.max_connections ||
            (options_.max_connections_per_address > 0 && from_address >= options_.max_connections_per_address)) {
            ::close(sock);
            return false;
        }
        in_hand->connections.insert(sock);
        ++in_hand->per_address[address];
        if (in_hand->stopping)
            ::shutdown(sock, SHUT_RD);
        return true;
    }

    bool process_and_close_socket(socket_t sock) override
    {
        const std::string address = client_address(sock);
        if (!take(sock, address))
            return false;
        bool ok;
        {
            connection_stream stream(sock, options_);
            bool closed = false;
            ok = process_request(stream, true, closed, [](httplib::Request&) {});
        }
        // Let the client read the whole reply: end the sending side, take
        // what it still sends (a body refused unread) until it closes, for
        // two seconds at most, and only then close: a close with bytes
        // unread would reset the connection and could lose the reply.
        ::shutdown(sock, SHUT_WR);
        const auto linger_end =
            clock_type::now() + std::chrono::milliseconds(std::min<long long>(options_.read_timeout.count(), 2000));
        for (;;) {
            const long long left =
                std::chrono::duration_cast<std::chrono::milliseconds>(linger_end - clock_type::now()).count();
            char scrap[4096];
            if (!wait_for(sock, POLLIN, left) || ::recv(sock, scrap, sizeof scrap, 0) <= 0)
                break;
        }
        {
            auto in_hand = in_hand_.locked();
            in_hand->connections.erase(sock);
            if (--in_hand->per_address[address] == 0)
                in_hand->per_address.erase(address);
            ::close(sock);
        }
        return ok;
    }
};

namespace {

// The body's length as its Content-Length announces it; 0 without one, the
// largest value for one that is no plain number.
std::size_t announced_length(const httplib::Request& req)
{
    if (!req.has_header("Content-Length"))
        return 0;
    const std::string text = req.get_header_value("Content-Length");
    std::size_t length = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || length > (std::numeric_limits<std::size_t>::max() - 9) / 10)
            return std::numeric_limits<std::size_t>::max();
        length = length * 10 + std::size_t(c - '0');
    }
    return text.empty() ? std::numeric_limits<std::size_t>::max() : length;
}

}

std::string http10_header_block(const std::string& block)
{
    std::vector<std::string_view> lines;
    std::string_view rest(block);
    while (!rest.empty()) {
        const size_t eol = rest.find("\r\n");
        const std::string_view line = rest.substr(0, eol);
        if (line.empty())
            break;
        lines.push_back(line);
        if (eol == std::string_view::npos)
            break;
        rest.remove_prefix(eol + 2);
    }
    if (lines.empty())
        return block;
    std::string out(lines[0]);
    if (out.rfind("HTTP/1.1 ", 0) == 0)
        out[7] = '0';
    out += "\r\n";
    for (const char* first : {"Content-Type", "Content-Length"})
        for (size_t i = 1; i < lines.size(); ++i)
            if (same_name(header_name(lines[i]), first))
                out.append(lines[i]).append("\r\n");
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view name = header_name(lines[i]);
        if (same_name(name, "Content-Type") || same_name(name, "Content-Length") || same_name(name, "Connection") ||
            same_name(name, "Keep-Alive") || same_name(name, send_nothing_header))
            continue;
        out.append(lines[i]).append("\r\n");
    }
    out += "\r\n";
    return out;
}

local_server::local_server(local_server_options options)
    : options_(std::move(options)), http_(std::make_unique<core>(options_))
{
    http_->new_task_queue = [] { return new connection_threads; };
    // Never SO_REUSEPORT: no other socket may listen on this port beside us.
    http_->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_->set_keep_alive_max_count(1);
    http_->set_payload_max_length(options_.max_body_bytes);
    // A request for no registered path is answered before its body is read:
    // an upload to a wrong address costs nothing but its head.
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // A body without a length (its Content-Length header missing or its
        // name damaged) would be read until the client gives up: answered
        // at once instead.
        if ((req.method == "POST" || req.method == "PUT" || req.method == "PATCH") &&
            !req.has_header("Content-Length") &&
            req.get_header_value("Transfer-Encoding").find("chunked") == std::string::npos) {
            res.status = 411;
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string method = req.method == "HEAD" ? "GET" : req.method;
        for (const auto& [route_method, pattern] : routes_)
            if (route_method == method && std::regex_match(req.path, pattern)) {
                // A body announced over the cap is refused now, not read.
                if (announced_length(req) > options_.max_body_bytes) {
                    res.status = 413;
                    return httplib::Server::HandlerResponse::Handled;
                }
                return httplib::Server::HandlerResponse::Unhandled;
            }
        res.status = 404;
        return httplib::Server::HandlerResponse::Handled;
    });
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.body.clear();
        res.headers.clear();
    });
}

local_server::~local_server()
{
    stop();
}

local_server::handler local_server::wrap(handler h)
{
    if (!options_.sequential)
        return h;
    return [this, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(handler_mutex_);
        h(req, res);
    };
}

void local_server::get(const std::string& pattern, handler h)
{
    routes_.emplace_back("GET", std::regex(pattern));
    http_->Get(pattern, wrap(std::move(h)));
}

void local_server::post(const std::string& pattern, handler h)
{
    routes_.emplace_back("POST", std::regex(pattern));
    http_->Post(pattern, wrap(std::move(h)));
}

bool local_server::bind()
{
    if (bound_)
        return true;
    if (options_.port == 0) {
        const int port = http_->bind_to_any_port(options_.host);
        if (port <= 0)
            return false;
        port_ = port;
    } else {
        if (!http_->bind_to_port(options_.host, options_.port))
            return false;
        port_ = options_.port;
    }
    http_->widen_queue();
    bound_ = true;
    return true;
}

bool local_server::start()
{
    if (thread_.joinable())
        return true;
    if (!bind())
        return false;
    listen_done_ = false;
    thread_ = std::thread([this] {
        errno = 0;
        const bool stopped = http_->listen_after_bind();
        const int error = errno;
        listen_done_ = true;
        // The library's loop ends false only when accepting failed.
        if (!stopped && options_.on_failure)
            options_.on_failure(error != 0 ? error : EIO);
    });
    // The library's stop() only acts once the loop runs.
    while (!http_->is_running() && !listen_done_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void local_server::stop_accepting()
{
    if (!thread_.joinable() || accepting_stopped_)
        return;
    accepting_stopped_ = true;
    http_->stop();
    http_->wake_connections();
}

void local_server::stop()
{
    if (thread_.joinable()) {
        stop_accepting();
        thread_.join();
        accepting_stopped_ = false;
    } else if (bound_) {
        http_->close_unserved();
    }
    bound_ = false;
}

bool local_server::running() const
{
    return thread_.joinable() && !listen_done_;
}

void local_server::send_nothing(httplib::Response& res)
{
    res.set_header(send_nothing_header, "1");
}

}
