// The template preview server: what it sends, where it listens, page
// replacement and stopping.
#include "settings/previewserver.h"
#include "support/rawclient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

TEST(PreviewServer, ServesThePageWithItsHeadersToAnyRequest)
{
    preview_server server;
    server.set_page("<p>caf\xc3\xa9</p>");
    ASSERT_TRUE(server.start());
    ASSERT_GT(server.port(), 0);
    for (const char* target : {"/", "/anything?x=1"}) {
        const raw_reply reply = parse_raw_reply(raw_get(server.port(), target));
        EXPECT_EQ(reply.status, 200) << target;
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(reply.header("Cache-Control"), "no-store");
        EXPECT_EQ(reply.body, "<p>caf\xc3\xa9</p>");
    }
}

TEST(PreviewServer, ListensOnLoopbackOnly)
{
    preview_server server;
    ASSERT_TRUE(server.start());
    // Another local address of this machine cannot reach it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(server.port()));
    to.sin_addr.s_addr = htonl(0x7f000002);   // 127.0.0.2: any address but 127.0.0.1
    EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ::close(fd);
    EXPECT_EQ(parse_raw_reply(raw_get(server.port(), "/")).status, 200);
}

TEST(PreviewServer, ReplacedPageGoesToTheNextRequestAndAnIdleClientIsDropped)
{
    preview_server server;
    server.set_page("one");
    ASSERT_TRUE(server.start());
    EXPECT_EQ(parse_raw_reply(raw_get(server.port(), "/")).body, "one");
    server.set_page("two");
    EXPECT_EQ(parse_raw_reply(raw_get(server.port(), "/")).body, "two");

    raw_connection idle(server.port());
    ASSERT_TRUE(idle.connected());
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(idle.closed_within(6s));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
}

TEST(PreviewServer, ProgramServerStartsOnceAndStops)
{
    const std::string address = show_in_preview("first");
    const int port = preview_port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(address, "http://127.0.0.1:" + std::to_string(port) + "/");
    // A second opening uses the same server and sets its own page.
    EXPECT_EQ(show_in_preview("second"), address);
    EXPECT_EQ(parse_raw_reply(raw_get(port, "/")).body, "second");
    set_preview_page("third");
    EXPECT_EQ(parse_raw_reply(raw_get(port, "/")).body, "third");

    stop_preview_server();
    EXPECT_EQ(preview_port(), 0);
    EXPECT_FALSE(raw_connection(port).connected());
    set_preview_page("ignored");   // nothing runs: no effect, no crash
    EXPECT_NE(show_in_preview("again"), "");
    EXPECT_GT(preview_port(), 0);
    stop_preview_server();
}

}
