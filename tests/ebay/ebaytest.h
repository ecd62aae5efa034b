#pragma once
// Helpers shared by the eBay client's tests.
#include "core/settings.h"
#include "support/ebayreplies.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace ebaytest {

// The application credentials the tests configure.
inline const char* const dev_id = "dev-0000-1111";
inline const char* const app_id = "Partwrig-Test-PRD-a1b2c3d4e-5f6a7b8c";
inline const char* const cert_id = "PRD-cert-9999-8888";
inline const char* const runame = "Partwright_Test-Partwrig-Test-P-abcdef";

// Points every eBay request at base_url and stores the test credentials.
inline void use_ebay_at(const std::string& base_url)
{
    write_registry_string(base_url, "eBay URL");
    write_registry_string(dev_id, "eBay Dev ID");
    write_registry_string(app_id, "eBay App ID");
    write_registry_string(cert_id, "eBay Cert ID");
    write_registry_string(runame, "eBay RuName");
}

inline std::string fixture(const std::string& relative)
{
    return testing_support::ebay_reply(relative);
}

// The same for the REST replies ("rest/<name>").
inline std::string rest_fixture(const std::string& name)
{
    return fixture("rest/" + name);
}

// Accepts one connection on a free loopback port and keeps the request
// exactly as it arrived (request line, header lines in order, body), then
// answers 200 with a fixed body.
class raw_capture {
public:
    explicit raw_capture(std::string reply_body = "<ok/>") : reply_(std::move(reply_body))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 1);
        thread_ = std::thread([this] { serve(); });
    }
    ~raw_capture()
    {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The whole request; waits for it.
    std::string request() { return received_.get_future().get(); }

private:
    void serve()
    {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) {
            received_.set_value({});
            return;
        }
        std::string text;
        char buf[4096];
        for (;;) {
            size_t head = text.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t length = 0;
                size_t cl = text.find("Content-Length: ");
                if (cl != std::string::npos && cl < head)
                    length = std::stoul(text.substr(cl + 16));
                if (text.size() >= head + 4 + length)
                    break;
            }
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            text.append(buf, size_t(n));
        }
        std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                            std::to_string(reply_.size()) + "\r\nConnection: close\r\n\r\n" + reply_;
        (void)!::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(c);
        received_.set_value(text);
    }

    int fd_ = -1;
    int port_ = 0;
    std::string reply_;
    std::thread thread_;
    std::promise<std::string> received_;
};

// The header lines of a raw request, in order, without the request line.
inline std::vector<std::string> header_lines(const std::string& request)
{
    std::vector<std::string> out;
    size_t end = request.find("\r\n\r\n");
    size_t at = request.find("\r\n") + 2;
    while (at < end) {
        size_t e = request.find("\r\n", at);
        out.push_back(request.substr(at, e - at));
        at = e + 2;
    }
    return out;
}

inline std::string body_of(const std::string& request)
{
    size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

}
