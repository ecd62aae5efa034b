// A port that a test holds (testing_support::unused_port) and the test's
// servers on it, one after another: each binds it whatever the one before
// left in TIME_WAIT, and a connection is refused while none listens.
#include "platform/localserver.h"
#include "support/loopback.h"
#include "support/rawclient.h"
#include "support/waiting.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// A server of a test on a given port; each answers "GET /" with "ok" and
// closes the connection first, so that its side waits in TIME_WAIT.
class port_server {
public:
    virtual ~port_server() = default;
    virtual bool start(int port) = 0;
    virtual void stop() = 0;
};

// A bare listening socket, as the tests' hand-made servers are.
class socket_server : public port_server {
public:
    ~socket_server() override { stop(); }
    bool start(int port) override
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        testing_support::share_held_port(fd_);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0)
            return false;
        thread_ = std::thread([fd = fd_] {
            for (;;) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0)
                    return;
                std::string head;
                char buf[512];
                while (head.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    if (n <= 0)
                        break;
                    head.append(buf, size_t(n));
                }
                const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
                (void)!::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
        return true;
    }
    void stop() override
    {
        if (fd_ < 0)
            return;
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::thread thread_;
};

// A cpp-httplib server, as the tests' stand-ins of cameras and peers are.
class library_server : public port_server {
public:
    ~library_server() override { stop(); }
    bool start(int port) override
    {
        http_.set_socket_options([](socket_t s) { testing_support::share_held_port(s); });
        http_.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        if (!http_.bind_to_port("127.0.0.1", port))
            return false;
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        return testing_support::eventually([this] { return http_.is_running(); });
    }
    void stop() override
    {
        if (thread_.joinable()) {
            http_.stop();
            thread_.join();
        }
    }

private:
    httplib::Server http_;
    std::thread thread_;
};

// The program's own local server (address reuse alone).
class program_server : public port_server {
public:
    bool start(int port) override
    {
        platform::local_server_options o;
        o.port = port;
        server_ = std::make_unique<platform::local_server>(o);
        server_->get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        return server_->start();
    }
    void stop() override
    {
        if (server_)
            server_->stop();
    }

private:
    std::unique_ptr<platform::local_server> server_;
};

struct server_kind {
    const char* name;
    std::function<std::unique_ptr<port_server>()> make;
};

const server_kind kinds[] = {
    {"socket", [] { return std::make_unique<socket_server>(); }},
    {"cpp-httplib", [] { return std::make_unique<library_server>(); }},
    {"the program's local server", [] { return std::make_unique<program_server>(); }},
};

bool refused(int port)
{
    return !testing_support::raw_connection(port).connected();
}

std::string answer(int port)
{
    return testing_support::parse_raw_reply(testing_support::raw_get(port, "/")).body;
}

}

TEST(HeldPort, EachServerOfTheTestFollowsAnyOtherOnTheHeldPort)
{
    for (const auto& first : kinds)
        for (const auto& then : kinds) {
            SCOPED_TRACE(std::string(first.name) + ", then " + then.name);
            const int port = testing_support::unused_port();
            EXPECT_TRUE(refused(port)) << "held, before any server";

            auto one = first.make();
            EXPECT_TRUE(one->start(port));
            for (int i = 0; i < 3; ++i)   // connections that the server closed first: TIME_WAIT on the port
                EXPECT_EQ(answer(port), "ok");
            one->stop();
            EXPECT_TRUE(refused(port)) << "held, between the servers";

            auto two = then.make();
            if (!two->start(port)) {
                ADD_FAILURE() << "the port of a server that stopped is taken";
                continue;
            }
            EXPECT_EQ(answer(port), "ok");
            two->stop();
            EXPECT_TRUE(refused(port)) << "held, after the servers";
        }
}
