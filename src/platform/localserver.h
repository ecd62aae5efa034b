#pragma once
// The core of the program's small local HTTP servers (first-run setup, phone
// capture, template preview), over cpp-httplib's server.
//
// Every connection carries one request and gets one HTTP/1.0 reply, written
// as "HTTP/1.0 <status> <reason>", then Content-Type and Content-Length, then
// any other headers the handler set, a blank line and the body. After the
// reply the server shuts down its sending side, reads once and closes.
//
// Each connection is served on a thread of its own, so that one that waits
// holds nothing but itself; past the caps on the connections in hand (in
// all, and from one address) a new one is closed at once, unanswered.
//
// A connection is dropped without a reply when it sends nothing for the read
// time-out, when its head (request line and headers) is not complete within
// the head time-out, when its body has not begun within the body start
// time-out after the head, when its whole request takes longer than the
// request time-out, or when its header or body goes past the caps. A body
// that announces more than the body cap gets 413 as soon as its head is read
// (a request for no registered path gets 404 first, its body unread).
// Nothing a client does can hold the server longer than those time-outs.
//
// The listening socket never shares its port: while it listens nobody else
// can bind the same address and port (no SO_REUSEPORT). SO_REUSEADDR is set
// so that only the leftovers of connections closed earlier (TIME_WAIT) do not
// keep the port blocked after a server has stopped, which is what a plain
// bind does on other systems.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

struct local_server_options {
    std::string host = "127.0.0.1";   // "0.0.0.0" listens on every local IPv4 address
    int port = 0;                     // 0: a free port the system chooses
    bool sequential = false;          // handlers run one at a time, in order of arrival
    int max_connections = 64;         // connections in hand at once
    int max_connections_per_address = 0;   // from one client address at once; 0: no cap but max_connections
    std::size_t max_header_bytes = 16 * 1024;   // request line and headers
    std::size_t max_body_bytes = 64 * 1024;
    std::chrono::milliseconds read_timeout{10000};      // silence allowed between two reads
    std::chrono::milliseconds head_timeout{10000};      // from taking the connection up to the head's end
    std::chrono::milliseconds body_start_timeout{10000};   // from the head's end up to the body's first byte
    std::chrono::milliseconds request_timeout{30000};   // from taking the connection up to the request's last byte
    std::chrono::milliseconds write_timeout{10000};
    // Called on the server's thread when it stops serving on its own (its
    // listening socket failed), never after stop(); with the system's error
    // number of the failure (EIO when the system gave none).
    std::function<void(int error)> on_failure;
};

class local_server {
public:
    using handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit local_server(local_server_options options);
    ~local_server();   // stops
    local_server(const local_server&) = delete;
    local_server& operator=(const local_server&) = delete;

    // Registers a handler for requests whose decoded path (req.path) matches
    // the regular expression as a whole; req.target holds the path with its
    // query exactly as sent. Register before start(). Uncaught exceptions
    // become a bare 500; unmatched requests get 404 from their request line
    // and headers, before any of their body is read.
    void get(const std::string& pattern, handler h);
    void post(const std::string& pattern, handler h);

    // Binds the listening socket; false when the address or port cannot be
    // bound (taken by another program). Safe to call once.
    bool bind();
    // The bound port (0 before bind()).
    int port() const { return port_; }

    // Serves in a thread of its own until stop(); binds first when needed.
    // False when binding failed.
    bool start();
    // Stops accepting, lets the connections in hand finish (each is bounded
    // by the time-outs) and joins the threads. Safe to call more than once,
    // and from any thread except a handler's.
    void stop();
    // The first half of stop(), which never waits: no connection is taken
    // any more (the port is free again) and those in hand stop reading.
    // stop() or the destructor still joins the threads.
    void stop_accepting();
    bool running() const;

    // Marks a reply so that nothing at all is sent: the connection is closed
    // without an answer.
    static void send_nothing(httplib::Response& res);

    const local_server_options& options() const { return options_; }

    class core;   // the cpp-httplib server with this class's connection handling

private:
    local_server_options options_;
    std::unique_ptr<core> http_;
    std::mutex handler_mutex_;   // held around handlers of a sequential server
    std::thread thread_;
    std::atomic<bool> listen_done_{false};
    int port_ = 0;
    bool bound_ = false;
    bool accepting_stopped_ = false;

    // The registered patterns by method, for the 404 before the body.
    std::vector<std::pair<std::string, std::regex>> routes_;

    handler wrap(handler h);
};

// The reply header block as this core sends it: the status line with HTTP/1.0,
// Content-Type and Content-Length first, "Connection" and "Keep-Alive" left
// out (a reply ends with its connection). Exposed for tests.
std::string http10_header_block(const std::string& block);

}
