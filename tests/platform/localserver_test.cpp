#include "platform/localserver.h"
#include "support/loopback.h"
#include "support/rawclient.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using platform::local_server;
using platform::local_server_options;
using testing_support::parse_raw_reply;
using testing_support::raw_connection;
using testing_support::raw_exchange;
using testing_support::raw_get;
using testing_support::raw_reply;

namespace {

local_server_options quick_options()
{
    local_server_options o;
    o.read_timeout = 400ms;
    o.request_timeout = 1500ms;
    o.write_timeout = 1000ms;
    return o;
}

void serve_text(local_server& s)
{
    s.get(".*", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("hello " + req.target, "text/html");
    });
}

double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}

TEST(LocalServer, RepliesInHttp10FormAndClosesTheConnection)
{
    local_server s(quick_options());
    serve_text(s);
    ASSERT_TRUE(s.start());
    ASSERT_GT(s.port(), 0);

    // The reply is exactly the status line, Content-Type, Content-Length and the body, then end of file.
    EXPECT_EQ(raw_get(s.port(), "/a?b=c%20d"),
              "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 16\r\n\r\nhello /a?b=c%20d");
    // An HTTP/1.1 client asking for keep-alive gets the same form and a closed connection.
    EXPECT_EQ(raw_exchange(s.port(), "GET /x HTTP/1.1\r\nHost: h\r\nConnection: keep-alive\r\n\r\n"),
              "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 8\r\n\r\nhello /x");
}

TEST(LocalServer, HeaderBlockRewrite)
{
    struct {
        const char* in;
        const char* out;
    } const cases[] = {
        {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 3\r\nContent-Type: image/png\r\n\r\n",
         "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: 3\r\n\r\n"},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nKeep-Alive: timeout=5, max=5\r\n\r\n",
         "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
        {"HTTP/1.1 303 See Other\r\nconnection: close\r\nLocation: /next\r\ncontent-type: text/plain\r\n\r\n",
         "HTTP/1.0 303 See Other\r\ncontent-type: text/plain\r\nLocation: /next\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::http10_header_block(c.in), c.out) << c.in;
}

TEST(LocalServer, PortTakenFailsAndIsFreeAgainRightAfterStop)
{
    local_server first(quick_options());
    serve_text(first);
    ASSERT_TRUE(first.start());
    // Leave a closed connection behind: the server closes first, so its side waits in TIME_WAIT.
    ASSERT_FALSE(raw_get(first.port(), "/").empty());

    local_server_options o = quick_options();
    o.port = first.port();
    {
        local_server second(o);
        EXPECT_FALSE(second.bind());
        EXPECT_FALSE(second.start());
    }
    first.stop();
    EXPECT_FALSE(first.running());

    local_server again(o);
    serve_text(again);
    ASSERT_TRUE(again.start());
    EXPECT_NE(raw_get(o.port, "/").find("hello /"), std::string::npos);
}

TEST(LocalServer, BoundButNeverStartedReleasesThePort)
{
    int port;
    {
        local_server s(quick_options());
        ASSERT_TRUE(s.bind());
        port = s.port();
    }
    local_server_options o = quick_options();
    o.port = port;
    local_server again(o);
    EXPECT_TRUE(again.bind());
}

TEST(LocalServer, SilentAndOversizedConnectionsAreDroppedAndDoNotBlockOthers)
{
    local_server_options o = quick_options();
    o.read_timeout = 1500ms;
    o.request_timeout = 3000ms;
    o.sequential = true;
    o.max_header_bytes = 2048;
    o.max_body_bytes = 1000;
    local_server s(o);
    serve_text(s);
    s.post(".*", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::to_string(req.body.size()), "text/plain");
    });
    ASSERT_TRUE(s.start());

    // A connection that sends nothing is closed after the read time-out, without a reply.
    raw_connection silent(s.port());
    ASSERT_TRUE(silent.connected());
    auto t0 = std::chrono::steady_clock::now();
    // Meanwhile another client is served at once.
    EXPECT_NE(raw_get(s.port(), "/other").find("hello /other"), std::string::npos);
    EXPECT_LT(seconds_since(t0), 1.0);
    std::string got;
    EXPECT_TRUE(silent.closed_within(4s, &got));
    EXPECT_EQ(got, "");
    EXPECT_GE(seconds_since(t0), 1.4);

    // A header that never ends is cut off at the cap, long before the read time-out.
    raw_connection endless(s.port());
    endless.send("GET / HTTP/1.0\r\nX-Filler: " + std::string(5000, 'a'));
    EXPECT_TRUE(endless.closed_within(1000ms, &got));
    EXPECT_EQ(got.find("200 OK"), std::string::npos);

    // A client that trickles one byte at a time is dropped at the request time-out.
    raw_connection trickle(s.port());
    t0 = std::chrono::steady_clock::now();
    bool closed = false;
    for (int i = 0; i < 80 && !closed; ++i) {
        trickle.send("X");
        closed = trickle.closed_within(100ms);
    }
    EXPECT_TRUE(closed);
    EXPECT_GE(seconds_since(t0), 2.5);
    EXPECT_LT(seconds_since(t0), 6.0);

    // An announced body above the cap is refused; one within it is read.
    raw_reply big = parse_raw_reply(raw_exchange(s.port(), "POST /up HTTP/1.0\r\nContent-Length: 5000\r\n\r\n"));
    EXPECT_EQ(big.status, 413);
    raw_reply small =
        parse_raw_reply(raw_exchange(s.port(), "POST /up HTTP/1.0\r\nContent-Length: 10\r\n\r\n0123456789"));
    EXPECT_EQ(small.status, 200);
    EXPECT_EQ(small.body, "10");
    // A body without a length (the header's name damaged) is answered at
    // once, not waited for until the read time-out.
    t0 = std::chrono::steady_clock::now();
    raw_connection no_length(s.port());
    no_length.send("POST /up HTTP/1.1\r\nHost: h\r\nContent-Lenght: 10\r\n\r\n0123456789");
    EXPECT_EQ(parse_raw_reply(no_length.read_all(3000ms)).status, 411);
    EXPECT_LT(seconds_since(t0), 1.0);
    // A chunked body is held to the cap as well.
    std::string chunked = "POST /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 20; ++i)
        chunked += "64\r\n" + std::string(100, 'c') + "\r\n";
    chunked += "0\r\n\r\n";
    EXPECT_NE(parse_raw_reply(raw_exchange(s.port(), chunked)).status, 200);
}

TEST(LocalServer, SequentialHandlersNeverOverlap)
{
    for (bool sequential : {true, false}) {
        local_server_options o = quick_options();
        o.sequential = sequential;
        local_server s(o);
        std::atomic<int> inside{0}, most{0};
        s.get(".*", [&](const httplib::Request&, httplib::Response& res) {
            int now = ++inside;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Held until a second request is inside as well; a sequential server
            // never lets one in: there the hold is a while of absence.
            testing_support::eventually([&] { return most.load() > 1; }, sequential ? 100ms : 10000ms);
            --inside;
            res.set_content("ok", "text/plain");
        });
        ASSERT_TRUE(s.start());
        std::vector<std::future<std::string>> replies;
        for (int i = 0; i < 3; ++i)
            replies.push_back(std::async(std::launch::async, [&] { return raw_get(s.port(), "/"); }));
        for (auto& r : replies)
            EXPECT_EQ(parse_raw_reply(r.get()).body, "ok");
        if (sequential)
            EXPECT_EQ(most.load(), 1);
        else
            EXPECT_GT(most.load(), 1);
    }
}

TEST(LocalServer, StopWakesTheServerWhileAClientHoldsAConnection)
{
    local_server_options o = quick_options();
    o.read_timeout = 5000ms;
    o.request_timeout = 5000ms;
    local_server s(o);
    serve_text(s);
    ASSERT_TRUE(s.start());
    raw_connection idle(s.port());
    idle.send("GET / HTTP/1.0\r\n");
    std::this_thread::sleep_for(50ms);   // the server tells nothing when it has taken the connection in hand
    auto t0 = std::chrono::steady_clock::now();
    s.stop();
    // The connection in hand is woken at once; nothing new is accepted.
    EXPECT_LT(seconds_since(t0), 1.0);
    EXPECT_TRUE(idle.closed_within(1s));
    EXPECT_FALSE(s.running());
    raw_connection after(s.port());
    EXPECT_FALSE(after.connected());
    s.stop();   // harmless
}

TEST(LocalServer, SendNothingClosesWithoutAReply)
{
    local_server s(quick_options());
    s.get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
        local_server::send_nothing(res);
    });
    ASSERT_TRUE(s.start());
    EXPECT_EQ(raw_get(s.port(), "/"), "");
}

TEST(LocalServer, HandlerErrorsGiveABare500)
{
    local_server s(quick_options());
    s.get(".*", [](const httplib::Request&, httplib::Response&) { throw std::runtime_error("inner detail"); });
    ASSERT_TRUE(s.start());
    const std::string reply = raw_get(s.port(), "/");
    EXPECT_EQ(parse_raw_reply(reply).status, 500);
    EXPECT_EQ(reply.find("inner detail"), std::string::npos);
}

TEST(LocalServer, MultipartFormsAreParsedByTheLibrary)
{
    local_server_options o = quick_options();
    o.max_body_bytes = 100000;
    local_server s(o);
    std::promise<std::pair<std::string, std::string>> got;
    s.post(".*", [&](const httplib::Request& req, httplib::Response& res) {
        const auto f = req.get_file_value("image");
        got.set_value({f.filename, f.content});
        res.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(s.start());
    const std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"image\"; filename=\"p.jpg\"\r\n"
                             "Content-Type: image/jpeg\r\n\r\n\xff\xd8picture\r\n--XyZ--\r\n";
    const std::string reply = raw_exchange(s.port(), "POST /upload HTTP/1.0\r\nContent-Type: multipart/form-data; "
                                                     "boundary=XyZ\r\nContent-Length: " +
                                                         std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(parse_raw_reply(reply).status, 200);
    auto f = got.get_future().get();
    EXPECT_EQ(f.first, "p.jpg");
    EXPECT_EQ(f.second, "\xff\xd8picture");
}
