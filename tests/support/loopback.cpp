#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testing_support {

loopback_server::loopback_server() = default;

loopback_server::~loopback_server()
{
    stop();
}

int loopback_server::start(const std::string& address)
{
    address_ = address;
    // Binding first makes the port known before the listening thread starts.
    port_ = server_.bind_to_any_port(address);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The wait lets a request sent right after start() find the server accepting; it has no time
    // limit.
    while (!server_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void loopback_server::stop()
{
    // The thread is joinable only between start() and stop(), so stopping twice, or without a
    // start, does nothing; the destructor relies on this.
    if (thread_.joinable()) {
        server_.stop();
        thread_.join();
    }
}

standin_fixture::standin_fixture() : server_(std::make_unique<standin::server>(PARTWRIGHT_TEST_DATA_DIR "/standin"))
{
    server_->start();
}

standin_fixture::~standin_fixture()
{
    server_->stop();
}

notice_recorder::notice_recorder()
{
    // The sink may be called from other threads, hence the lock; the returned previous sink is
    // kept for the destructor.
    previous_ = platform::set_notice_sink([this](const platform::notice& n) {
        std::lock_guard lock(mutex_);
        notices_.push_back(n);
    });
}

notice_recorder::~notice_recorder()
{
    platform::set_notice_sink(previous_);
}

std::vector<platform::notice> notice_recorder::notices() const
{
    std::lock_guard lock(mutex_);
    return notices_;
}

std::vector<std::string> notice_recorder::texts() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& n : notices_)
        out.push_back(n.text);
    return out;
}

bool notice_recorder::wait_for(size_t n, int timeout_ms) const
{
    // Polls every 5 ms. With a timeout_ms of 0 the loop never runs and the result is false, even
    // if enough notices are already there.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard lock(mutex_);
            if (notices_.size() >= n)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string nowhere()
{
    return "http://127.0.0.1:" + std::to_string(unused_port());
}

void share_held_port(int socket)
{
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
}

int unused_port()
{
    // Both reuse options let a server of this test bind the port beside the
    // held socket; no other socket that asks the system for a port gets it.
    // The socket stays open until the test ends.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    share_held_port(fd);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    a.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("no loopback port to hold");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    return port;
}

}
