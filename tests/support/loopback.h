#pragma once
// Loopback servers for tests: an in-process cpp-httplib server on a free port,
// the stand-in run in-process, and a recorder for the program's notices.
#include <httplib.h>

#include "platform/notices.h"
#include "support/deadline.h"
#include "standin/standin.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// An in-process HTTP server on 127.0.0.1 and a free port. Register handlers on
// http() before start().
class loopback_server {
public:
    loopback_server();
    ~loopback_server();
    httplib::Server& http() { return server_; }
    int start(const std::string& address = "127.0.0.1");   // any loopback address
    void stop();
    int port() const { return port_; }
    std::string base_url() const { return "http://" + address_ + ":" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string address_ = "127.0.0.1";
};

// The stand-in, started on a free port for the life of the object, serving
// the tests' own small catalogue (tests/data/standin), so that the demo
// catalogue can grow without changing what tests see. eBay replies come from
// the demo catalogue (tools/standin/demo/ebay) either way.
class standin_fixture {
public:
    standin_fixture();
    ~standin_fixture();
    standin::server& server() { return *server_; }
    std::string base_url() const { return server_->base_url(); }
    int port() const { return server_->port(); }

private:
    std::unique_ptr<standin::server> server_;
};

// Replaces the notice sink while alive and keeps what arrives.
class notice_recorder {
public:
    notice_recorder();
    ~notice_recorder();
    std::vector<platform::notice> notices() const;
    std::vector<std::string> texts() const;
    // Waits until at least n notices arrived (up to the time-out); true when they did.
    bool wait_for(size_t n, int timeout_ms = fault_deadline_ms) const;

private:
    mutable std::mutex mutex_;
    std::vector<platform::notice> notices_;
    platform::notice_sink previous_;
};

// A port on 127.0.0.1 that nothing listens on. The test holds it until its
// end (bound, never listening), so no other program or test takes it
// meanwhile: a connection to it is refused until one of this test's servers
// binds it, and refused again once that server stops.
int unused_port();
// Readies a socket of a test's server to bind a port from unused_port():
// besides the held socket, the port keeps the connections of the test's
// earlier servers on it in TIME_WAIT for a minute, and the system lets a
// socket bind beside those only when both allow the same reuse (a server
// that allows address reuse alone cannot follow one that allowed port
// reuse alone, nor the other way round); allowing both follows either.
// Only listening takes a port: a port held this way is not taken for a
// server of the program.
void share_held_port(int socket);
// An http address on loopback where nothing listens.
std::string nowhere();

}
