#pragma once
// A plain TCP client for driving the program's local servers byte by byte:
// it sends exactly what a test gives and reads back exactly what comes.
#include <chrono>
#include <string>

namespace testing_support {

class raw_connection {
public:
    // Connects to 127.0.0.1:port, from the loopback address `from` (any of
    // 127.0.0.0/8: a client of another address as the server sees it);
    // connected() tells whether it worked.
    explicit raw_connection(int port, const char* from = "127.0.0.1");
    ~raw_connection();
    raw_connection(const raw_connection&) = delete;
    raw_connection& operator=(const raw_connection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Sends all bytes; false when the connection refused them.
    bool send(const std::string& bytes);
    // Reads until the server closes the connection or the time-out passes.
    std::string read_all(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    // Whether the server closed the connection (a read gives end of file or a
    // reset) within the time-out; what arrived before is kept in received.
    bool closed_within(std::chrono::milliseconds timeout, std::string* received = nullptr);
    void close();

private:
    int fd_ = -1;
};

// One request, one reply: connects, sends the bytes and reads until the
// server closes. Empty when nothing came back.
std::string raw_exchange(int port, const std::string& request,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

// "GET <target> HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" through raw_exchange.
std::string raw_get(int port, const std::string& target);

// Parts of a raw HTTP reply.
struct raw_reply {
    std::string status_line;
    std::string head;   // status line and headers, up to and without the blank line
    std::string body;
    int status = 0;
    std::string header(const std::string& name) const;   // first value, case-insensitive name
};
raw_reply parse_raw_reply(const std::string& bytes);

}
