// The template preview server: what it sends, to whom, where it listens,
// page replacement, stopping and a failed listening socket.
#include "settings/previewserver.h"
#include "support/loopback.h"
#include "support/rawclient.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// A GET as a browser sends it to the preview: Host with the port.
std::string preview_get(int port, const std::string& target, std::string host = {})
{
    if (host.empty())
        host = "127.0.0.1:" + std::to_string(port);
    return raw_exchange(port, "GET " + target + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n");
}

// The page sits at the token between two slashes; token() is static, so the same path works after
// a restart.
std::string page_path()
{
    return "/" + preview_server::token() + "/";
}

TEST(PreviewServer, ServesThePageOnlyAtItsAddressUnderItsOwnHostName)
{
    preview_server server;
    server.set_page("<p>caf\xc3\xa9</p>");
    ASSERT_TRUE(server.start());
    ASSERT_GT(server.port(), 0);
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(preview_server::token().size(), 32u);
    EXPECT_EQ(server.address(), "http://127.0.0.1:" + port + page_path());
    const raw_reply reply = parse_raw_reply(preview_get(server.port(), page_path()));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(reply.header("Cache-Control"), "no-store");
    EXPECT_EQ(reply.body, "<p>caf\xc3\xa9</p>");

    const struct {
        std::string target;
        std::string host;
        int status;
    } refused[] = {
        {"/", "", 404},
        {"/anything?x=1", "", 404},
        {"/" + preview_server::token(), "", 404},
        {page_path() + "x", "", 404},
        {page_path(), "evil.example:" + port, 403},   // a name that points here
        {page_path(), "localhost:" + port, 403},
        {page_path(), "127.0.0.1", 403},
        {page_path(), "127.0.0.1:1" + port, 403},
    };
    for (const auto& r : refused) {
        const raw_reply answer = parse_raw_reply(preview_get(server.port(), r.target, r.host));
        EXPECT_EQ(answer.status, r.status) << r.target << " " << r.host;
        // No refusal may carry the page body.
        EXPECT_EQ(answer.body.find("caf"), std::string::npos);
    }
}

TEST(PreviewServer, AFailedListeningSocketIsToldAndTheNextOpeningStartsAFreshServer)
{
    notice_recorder notices;
    const std::string address = show_in_preview("first");
    const int port = preview_port();
    ASSERT_GT(port, 0);
    // Break the listening socket under the server.
    int listening = -1;
    // Scans descriptors 0 to 1023 for an IPv4 socket bound to the preview port with SO_ACCEPTCONN
    // set, which marks the listening socket rather than a connection.
    for (int fd = 0; fd < 1024 && listening < 0; ++fd) {
        sockaddr_in a{};
        socklen_t size = sizeof a;
        int accepting = 0;
        socklen_t flag_size = sizeof accepting;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0 && a.sin_family == AF_INET &&
            ntohs(a.sin_port) == port && ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &flag_size) == 0 &&
            accepting)
            listening = fd;
    }
    // Shutting it down makes the server's accept fail, which must give exactly one notice
    // beginning "Accept() failed. Error code: 0x".
    ASSERT_GE(listening, 0);
    ::shutdown(listening, SHUT_RDWR);
    ASSERT_TRUE(notices.wait_for(1));
    const std::string told = notices.texts().front();
    EXPECT_EQ(told.rfind("Accept() failed. Error code: 0x", 0), 0u) << told;

    // The next opening starts a new server on another port, so the address changes while the path
    // stays.
    const std::string fresh = show_in_preview("second");
    ASSERT_NE(fresh, "");
    EXPECT_NE(fresh, address);
    EXPECT_NE(preview_port(), port);
    EXPECT_EQ(parse_raw_reply(preview_get(preview_port(), page_path())).body, "second");
    stop_preview_server();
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
    EXPECT_EQ(parse_raw_reply(preview_get(server.port(), page_path())).status, 200);
}

TEST(PreviewServer, ReplacedPageGoesToTheNextRequestAndAnIdleClientIsDropped)
{
    preview_server server;
    server.set_page("one");
    ASSERT_TRUE(server.start());
    EXPECT_EQ(parse_raw_reply(preview_get(server.port(), page_path())).body, "one");
    // set_page takes effect on the next request without a restart.
    server.set_page("two");
    EXPECT_EQ(parse_raw_reply(preview_get(server.port(), page_path())).body, "two");

    // A connection that sends nothing must be closed by the server in under 5 seconds; 6 seconds
    // is only how long the test waits.
    raw_connection idle(server.port());
    ASSERT_TRUE(idle.connected());
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(idle.closed_within(6s));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
}

TEST(PreviewServer, ProgramServerStartsOnceAndStops)
{
    // show_in_preview starts the program-wide server on first use and returns its page address.
    const std::string address = show_in_preview("first");
    const int port = preview_port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(address, "http://127.0.0.1:" + std::to_string(port) + page_path());
    // A second opening uses the same server and sets its own page.
    EXPECT_EQ(show_in_preview("second"), address);
    EXPECT_EQ(parse_raw_reply(preview_get(port, page_path())).body, "second");
    set_preview_page("third");
    EXPECT_EQ(parse_raw_reply(preview_get(port, page_path())).body, "third");

    // Stopping sets preview_port to 0 and closes the port; set_preview_page then does nothing, and
    // the next show_in_preview starts a new server.
    stop_preview_server();
    EXPECT_EQ(preview_port(), 0);
    EXPECT_FALSE(raw_connection(port).connected());
    set_preview_page("ignored");   // nothing runs: no effect, no crash
    EXPECT_NE(show_in_preview("again"), "");
    EXPECT_GT(preview_port(), 0);
    stop_preview_server();
}

}
