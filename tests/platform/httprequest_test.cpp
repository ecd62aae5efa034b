#include "platform/httprequest.h"
#include "platform/noanswerwords.h"
#include "platform/outages.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <regex>
#include <set>

using testing_support::loopback_server;
using testing_support::notice_recorder;
using platform::notice_kind;

namespace {

// Waits for an asynchronous request's outcome.
struct outcome {
    std::mutex m;
    std::condition_variable cv;
    // complete sets done and fail sets failed; wait returns on either, so tests check both to see
    // which callback ran.
    bool done = false;
    bool failed = false;
    std::string reply;
    std::string error;
    unsigned status = 0;
    std::string header;

    // Copies status and X-Test out of the request inside the completion, under the lock, so the
    // test reads them after wait without touching the request.
    void complete(HttpRequest* r, const std::string& body)
    {
        std::lock_guard l(m);
        reply = body;
        status = r->status_code();
        header = r->header("X-Test").utf8_string();
        done = true;
        cv.notify_all();
    }
    void fail(const std::string& e)
    {
        std::lock_guard l(m);
        error = e;
        failed = true;
        cv.notify_all();
    }
    // Returns false if no callback came within the given seconds, turning a hang into an assertion
    // failure.
    bool wait(int seconds = 10)
    {
        std::unique_lock l(m);
        return cv.wait_for(l, std::chrono::seconds(seconds), [this] { return done || failed; });
    }
};

HttpRequest* make_async(int port, const std::string& path, outcome& o)
{
    auto* r = new HttpRequest("127.0.0.1", path, true);
    r->port = port;
    (void)o;
    return r;
}

// Both callbacks hold o by reference, so o must live until one has run; every caller waits on o
// before leaving its scope.
void send_async(HttpRequest* r, outcome& o)
{
    r->send_async([&o](HttpRequest* req, const std::string& body) { o.complete(req, body); },
                  [&o](HttpRequest*, const std::string& e) { o.fail(e); });
}

// A one-shot raw server that answers with fixed bytes and closes.
class raw_server {
public:
    explicit raw_server(std::string answer) : answer_(std::move(answer))
    {
        // Binds with port zero so the system picks a free port, which getsockname then reads back.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Serves one connection: a single read takes in the request, the fixed answer goes out
        // whatever was asked, and the socket closes; MSG_NOSIGNAL keeps a client that already hung
        // up from raising SIGPIPE.
        thread_ = std::thread([this] {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            char buf[4096];
            (void)!::recv(c, buf, sizeof buf, 0);
            (void)!::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        });
    }
    // Shutting the listening socket first makes an accept still waiting return below zero, so join
    // cannot hang when no client came.
    ~raw_server()
    {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    std::string answer_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

struct echo_server : loopback_server {
    echo_server()
    {
        // The handler sends the method, target and body back and mirrors request headers into
        // reply headers; X-Long at 600 characters and X-Edge at 511 bracket the header length the
        // client keeps.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            std::string out = req.method + " " + req.target + "\n" + req.body;
            res.set_header("X-Test", "yes");
            res.set_header("X-Long", std::string(600, 'x'));
            res.set_header("X-Edge", std::string(511, 'y'));
            res.set_header("X-Auth", req.get_header_value("Authorization"));
            res.set_header("X-Content-Type", req.get_header_value("Content-Type"));
            res.set_content(out, "application/octet-stream");
        };
        http().Get("/status/418", [](const httplib::Request&, httplib::Response& res) {
            res.status = 418;
            res.set_content("teapot", "text/plain");
        });
        http().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200000, 'a') + "end", "text/plain");   // compressed when asked
        });
        http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Sleeps 3.5 seconds, past the one-second receive timeout used against this path.
            std::this_thread::sleep_for(std::chrono::milliseconds(3500));
            res.set_content("late", "text/plain");
        });
        http().Get(".*", echo);
        http().Post(".*", echo);
        http().Delete(".*", echo);
        http().Put(".*", echo);
        start();
    }
};

}

TEST(HttpRequest, VerbFollowsBodyUnlessGiven)
{
    echo_server srv;
    struct row {
        const char* verb;
        const char* body;
        const char* expect;
    } rows[] = {{"", "", "GET /v\n"}, {"", "data", "POST /v\ndata"}, {"DELETE", "", "DELETE /v\n"},
                {"PUT", "x", "PUT /v\nx"}};
    // An empty verb becomes GET without a body and POST with one; a verb that is set goes out as
    // given.
    for (const auto& r : rows) {
        HttpRequest req("127.0.0.1", "/v", true);
        req.port = srv.port();
        req.verb = r.verb;
        req.body = r.body;
        EXPECT_EQ(req.send(), r.expect);
        EXPECT_EQ(req.status_code(), 200u);
        EXPECT_EQ(req.header("x-test"), "yes");   // names ignore case
        EXPECT_EQ(req.header("X-Long"), "");      // longer than 511 characters
        EXPECT_EQ(req.header("X-Edge").length(), 511u);
        EXPECT_EQ(req.header("X-Absent"), "");
        EXPECT_EQ(req.header("X-Content-Type"), "");   // nothing made up for a raw body
    }
}

TEST(HttpRequest, StatusCodeAndText)
{
    echo_server srv;
    HttpRequest req("127.0.0.1", "/status/418", true);
    req.port = srv.port();
    EXPECT_EQ(req.send(), "teapot");
    EXPECT_EQ(req.status_code(), 418u);
    HttpRequest unsent("127.0.0.1", "/", true);
    EXPECT_THROW(unsent.status_code(), std::runtime_error);
}

TEST(HttpRequest, PathsWithBlanksAndNonAsciiAreEncodedOnTheWire)
{
    echo_server srv;
    HttpRequest req("127.0.0.1", "/media/Fuel Tank/\xc3\xa9t\xc3\xa9.png?q=a b", true);
    req.port = srv.port();
    // Blanks and non-ASCII bytes are percent-encoded in upper-case hex while slashes, ? and =
    // stay.
    EXPECT_EQ(req.send(), "GET /media/Fuel%20Tank/%C3%A9t%C3%A9.png?q=a%20b\n");
    // An existing %25 and the characters -_.~ pass through, so an encoded path is not encoded
    // twice.
    EXPECT_EQ(encode_request_path("/ok/100%25/a-b_c.d~e?x=1&y=2"), "/ok/100%25/a-b_c.d~e?x=1&y=2");
}

TEST(HttpRequest, UserAndPasswordGoAsBasicAuthorization)
{
    echo_server srv;
    HttpRequest req("127.0.0.1", "/", true);
    req.port = srv.port();
    req.set_user("bob");
    req.set_password("pa:ss");
    req.send();
    // The echo server returns the Authorization it got as X-Auth, so this checks the exact header
    // built from user and password.
    EXPECT_EQ(req.header("X-Auth"), "Basic Ym9iOnBhOnNz");
}

TEST(HttpRequest, MultipartBytes)
{
    testing_support::temp_home home;
    testing_support::write_file("pic.jpg", "JPEGDATA");
    HttpRequest req("127.0.0.1", "/", true);
    std::map<std::string, std::string> files{{"img", "pic.jpg"}, {"missing", "/no/such/file.png"}};
    // Fields come out as a then token, not in the order given, with files after them; each file
    // name becomes a number keeping any extension, and an unreadable file is sent with its path as
    // content.
    req.set_multipart({{"token", "t"}, {"a", "1"}}, &files);
    const std::string part = "Content-Transfer-Encoding: binary\r\nContent-Type: application/octet-stream\r\n\r\n";
    EXPECT_EQ(req.body, "--MIME_boundary\r\nContent-Disposition: form-data; name=a\r\n" + part + "1\r\n" +
                            "--MIME_boundary\r\nContent-Disposition: form-data; name=token\r\n" + part + "t\r\n" +
                            "--MIME_boundary\r\nContent-Disposition: form-data; name=img; filename=4030102262.jpg\r\n" +
                            part + "JPEGDATA\r\n" +
                            "--MIME_boundary\r\nContent-Disposition: form-data; name=missing; filename=4101613733\r\n" +
                            part + "/no/such/file.png\r\n" + "--MIME_boundary--\r\n");
    EXPECT_EQ(req.headers, "Content-Type: multipart/form-data; boundary=MIME_boundary\n");

    HttpRequest fields_only("127.0.0.1", "/", true);
    fields_only.headers = "X-One: 1\r\n";
    fields_only.set_multipart({{"f", "v"}});
    EXPECT_EQ(fields_only.body, "--MIME_boundary\r\nContent-Disposition: form-data; name=f\r\n" + part +
                                    "v\r\n--MIME_boundary--\r\n");
    EXPECT_EQ(fields_only.headers, "X-One: 1\r\n\r\nContent-Type: multipart/form-data; boundary=MIME_boundary\n");
}

TEST(HttpRequest, MultipartReachesAFormParser)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    // The length 6 keeps the NUL and the byte after it in the file, so the form parser proves
    // binary content arrives intact.
    testing_support::write_file("p.png", std::string("\x89PNG\0\x01", 6));
    std::map<std::string, std::string> files{{"img", "p.png"}};
    HttpRequest req("127.0.0.1", "/up", true);
    req.port = standin.port();
    req.set_multipart({{"name", "Fuel Tank"}}, &files);
    req.send();
    auto got = standin.server().received("/up");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].files["name"], "Fuel Tank");
    EXPECT_EQ(got[0].files["img"], std::string("\x89PNG\0\x01", 6));
    EXPECT_EQ(got[0].filenames["img"], "1179655222.png");
}

TEST(HttpRequest, GzipRepliesAreDecodedAndNotReportedAsCut)
{
    echo_server srv;
    notice_recorder notices;
    HttpRequest req("127.0.0.1", "/big", true);
    req.port = srv.port();
    // /big arrives gzip-encoded; its decoded size must be the full 200003 bytes, and that size
    // differing from the compressed length must raise no notice of a cut reply.
    std::string body = req.send();
    EXPECT_EQ(req.header("Content-Encoding"), "gzip");
    EXPECT_EQ(body.size(), 200003u);
    EXPECT_TRUE(notices.notices().empty());

    outcome o;
    auto* r = make_async(srv.port(), "/big", o);
    send_async(r, o);
    ASSERT_TRUE(o.wait());
    EXPECT_EQ(o.reply.size(), 200003u);
    EXPECT_TRUE(notices.notices().empty());
}

TEST(HttpRequest, AsyncCompletionSeesStatusAndHeaders)
{
    echo_server srv;
    outcome o;
    // A body with no verb makes a POST; the completion sees status and headers as well as the
    // body.
    auto* r = make_async(srv.port(), "/a?b=1", o);
    r->body = "xyz";
    send_async(r, o);
    ASSERT_TRUE(o.wait());
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.reply, "POST /a?b=1\nxyz");
    EXPECT_EQ(o.status, 200u);
    EXPECT_EQ(o.header, "yes");
}

TEST(HttpRequest, RefusedConnection)
{
    // No one listens on this port, so the connection is refused at once.
    int port = testing_support::unused_port();
    HttpRequest req("127.0.0.1", "/x", true);
    req.port = port;
    try {
        req.send();
        FAIL();
    } catch (const std::runtime_error& e) {
        // The host by its address and why, never curl's code or words.
        EXPECT_EQ(std::string(e.what()), "127.0.0.1 could not be asked: the request for /x was not answered.\n"
                                         "Nothing answers at its address.");
    }

    notice_recorder notices;
    outcome o;
    auto* r = make_async(port, "/x", o);
    send_async(r, o);
    ASSERT_TRUE(o.wait());
    EXPECT_TRUE(o.failed);
    EXPECT_FALSE(o.done);
    // The asynchronous failure calls its failure callback and raises one send_failure notice with
    // the text the synchronous call threw.
    ASSERT_TRUE(notices.wait_for(1));
    auto n = notices.notices()[0];
    EXPECT_EQ(n.kind, notice_kind::send_failure);
    EXPECT_EQ(n.text, "127.0.0.1 could not be asked: the request for /x was not answered.\n"
                      "Nothing answers at its address.");

    // A quiet request tells its failure to its failure callback alone.
    outcome quiet;
    auto* q = make_async(port, "/quiet", quiet);
    q->quiet = true;
    send_async(q, quiet);
    ASSERT_TRUE(quiet.wait());
    EXPECT_TRUE(quiet.failed);
    EXPECT_EQ(notices.notices().size(), 1u);

    // "Do No Show Again" silences later send failures for the process.
    ASSERT_TRUE(n.on_do_not_show_again);
    // The notice's handler hides later send failures, so the next one reaches its callback with no
    // new notice.
    n.on_do_not_show_again();
    outcome o2;
    send_async(make_async(port, "/y", o2), o2);
    ASSERT_TRUE(o2.wait());
    EXPECT_TRUE(o2.failed);
    EXPECT_EQ(notices.notices().size(), 1u);
    // The flag is static and outlives this test, so it is cleared for the tests that follow.
    HttpRequest::hide_send_failures = false;
}

TEST(HttpRequest, ReceiveTimeOut)
{
    echo_server srv;
    HttpRequest req("127.0.0.1", "/slow", true);
    req.port = srv.port();
    // One second against a 3.5-second handler: synchronously this throws, asynchronously it
    // reaches the failure callback.
    req.receive_timeout = 1;
    EXPECT_THROW(req.send(), std::runtime_error);

    outcome o;
    auto* r = make_async(srv.port(), "/slow", o);
    r->receive_timeout = 1;
    send_async(r, o);
    ASSERT_TRUE(o.wait());
    EXPECT_TRUE(o.failed);
}

TEST(HttpRequest, ReplyThatBreaksOffIsReportedAndStillDelivered)
{
    notice_recorder notices;
    {
        // The reply announces 100 bytes but holds 5 before the server closes; the short body is
        // still returned, and a lost-connection notice is raised.
        raw_server raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
        HttpRequest req("127.0.0.1", "/cut", true);
        req.port = raw.port();
        EXPECT_EQ(req.send(), "short");
    }
    ASSERT_TRUE(notices.wait_for(1));
    EXPECT_EQ(notices.texts()[0], "Connection to server lost while downloading 127.0.0.1/cut\nPlease try again later.");

    raw_server raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
    outcome o;
    send_async(make_async(raw.port(), "/cut", o), o);
    ASSERT_TRUE(o.wait());
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.reply, "short");
    // The asynchronous cut reply also goes to the completion, not the failure callback, and raises
    // a second notice.
    EXPECT_TRUE(notices.wait_for(2));
}

TEST(HttpRequest, ThrowingCompletionWritesMaskedFailureFiles)
{
    testing_support::temp_home home;
    echo_server srv;
    notice_recorder notices;
    std::promise<void> failed;
    auto* r = new HttpRequest("127.0.0.1", "/p", true);
    r->port = srv.port();
    r->body = "<eBayAuthToken>secret-token</eBayAuthToken><Title>x</Title>";
    // A throwing completion gives a process_failure notice and failure files: the request with its
    // token masked and the reply.
    r->send_async([](HttpRequest*, const std::string&) { throw std::runtime_error("bad reply"); },
                  [&](HttpRequest*, const std::string&) { failed.set_value(); });
    ASSERT_TRUE(notices.wait_for(1));
    EXPECT_EQ(notices.texts()[0], "Failed to process reply from 127.0.0.1/p:\nbad reply");
    EXPECT_EQ(notices.notices()[0].kind, notice_kind::process_failure);
    std::string request = testing_support::read_file("last_failed_request.xml");
    EXPECT_EQ(request, "<eBayAuthToken>********</eBayAuthToken><Title>x</Title>");
    EXPECT_NE(testing_support::read_file("last_failed_reply.xml").find("<Title>x</Title>"), std::string::npos);
    struct stat st {};
    ::stat("last_failed_request.xml", &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The completion was called, so the failure callback is not.
    // An absence has no condition: a while in which the failure callback must not come.
    EXPECT_EQ(failed.get_future().wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
}

TEST(HttpRequest, HundredAsyncRequestsCompleteOnABoundedSetOfThreads)
{
    echo_server srv;
    std::mutex m;
    std::condition_variable cv;
    std::set<std::thread::id> threads;
    int done = 0;
    for (int i = 0; i < 100; ++i) {
        auto* r = new HttpRequest("127.0.0.1", "/n/" + std::to_string(i), true);
        r->port = srv.port();
        r->send_async(
            [&, i](HttpRequest*, const std::string& reply) {
                EXPECT_EQ(reply, "GET /n/" + std::to_string(i) + "\n");
                std::lock_guard l(m);
                threads.insert(std::this_thread::get_id());
                ++done;
                cv.notify_all();
            },
            [&](HttpRequest*, const std::string&) {
                std::lock_guard l(m);
                ++done;
                cv.notify_all();
            });
    }
    std::unique_lock l(m);
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return done == 100; }));
    // The completions ran on no more distinct threads than http_worker_count reports.
    EXPECT_LE(threads.size(), http_worker_count());
}

TEST(HttpRequest, ReplyLargerThanItsLimitFails)
{
    notice_recorder notices;
    loopback_server srv;
    const std::string big(1000, 'x');
    srv.http().Get("/sized", [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "image/jpeg"); });
    // Sends the same 1000 bytes as ten writes of 100 with no Content-Length, so the limit can only
    // be met while reading.
    srv.http().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("image/jpeg", [&](size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 10; ++i)
                sink.write(big.data(), 100);
            sink.done();
            return true;
        });
    });
    srv.start();
    // A limit equal to the size passes, one byte less fails whether the size is announced or found
    // while reading, and zero lifts the limit.
    struct { const char* path; std::uint64_t limit; bool delivered; } cases[] = {
        {"/sized", 999, false},      // the announced length is over the limit
        {"/chunked", 999, false},    // no length announced: stopped while reading
        {"/sized", 1000, true},
        {"/chunked", 0, true},       // no limit
    };
    for (const auto& c : cases) {
        outcome o;
        auto* r = make_async(srv.port(), c.path, o);
        r->max_reply_size = c.limit;
        send_async(r, o);
        ASSERT_TRUE(o.wait());
        EXPECT_EQ(o.done, c.delivered) << c.path << " " << c.limit;
        EXPECT_EQ(o.failed, !c.delivered) << c.path << " " << c.limit;
        if (c.delivered) {
            EXPECT_EQ(o.reply, big);
        }
    }
}

namespace {

// An origin on 127.0.0.1 whose /away-* paths redirect to another host
// (127.0.0.2) and whose /here-* paths redirect within the origin.
struct redirect_servers {
    loopback_server elsewhere;
    loopback_server origin;
    std::mutex m;
    std::vector<std::string> reached_elsewhere;

    redirect_servers()
    {
        elsewhere.http().Get(".*", [this](const httplib::Request& req, httplib::Response& res) { note(req, res); });
        elsewhere.http().Post(".*", [this](const httplib::Request& req, httplib::Response& res) { note(req, res); });
        elsewhere.start("127.0.0.2");
        auto redirect = [this](const httplib::Request& req, httplib::Response& res) {
            const bool away = req.path.rfind("/away-", 0) == 0;
            // The status is the path's last three characters, so /away-307 answers 307; Location
            // is absolute, pointing at /landed on elsewhere or the origin.
            res.status = std::stoi(req.path.substr(req.path.size() - 3));
            res.set_header("Location", (away ? elsewhere.base_url() : origin.base_url()) + "/landed");
            res.set_content("moved", "text/plain");
        };
        // Reports method, X-Access-Token and body, so a row can tell what survived the redirect.
        auto landed = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("landed " + req.method + " " + req.get_header_value("X-Access-Token") + " " + req.body,
                            "text/plain");
        };
        origin.http().Get("/landed", landed);
        origin.http().Post("/landed", landed);
        origin.http().Get("/(away|here)-.*", redirect);
        origin.http().Post("/(away|here)-.*", redirect);
        origin.start();
    }

    // Records under the mutex because httplib may run handlers on several threads.
    void note(const httplib::Request& req, httplib::Response& res)
    {
        std::lock_guard lock(m);
        reached_elsewhere.push_back(req.method + " " + req.path + " " + req.body);
        res.set_content("caught", "text/plain");
    }
};

}

TEST(HttpRequest, CredentialsFollowNoRedirectToAnotherOrigin)
{
    redirect_servers srv;
    struct row {
        const char* name;
        const char* path;
        const char* headers;
        const char* body;
        unsigned status;
        const char* reply;
    } const rows[] = {
        {"access token, 302 away", "/away-302", "X-Access-Token: s3cret\r\n", "", 302, "moved"},
        {"eBay token, 301 away", "/away-301", "X-EBAY-API-IAF-TOKEN: s3cret\r\n", "", 301, "moved"},
        {"bearer, 307 away", "/away-307", "Authorization: Bearer s3cret\r\n", "", 307, "moved"},
        {"refresh body, 307 away", "/away-307", "", "grant_type=refresh_token&refresh_token=s3cret", 307, "moved"},
        {"token field, 308 away", "/away-308", "", "{\"token\":\"s3cret\"}", 308, "moved"},
        {"access token, within the origin", "/here-302", "X-Access-Token: s3cret\r\n", "", 200, "landed GET s3cret "},
        {"token body kept by 307 within the origin", "/here-307", "", "token=s3cret", 200, "landed POST  token=s3cret"},
        {"token body, 303 within the origin", "/here-303", "", "token=s3cret", 200, "landed GET  "},
        {"nothing secret follows anywhere", "/away-302", "", "", 200, "caught"},
    };
    // A credential in a header or the body stops a redirect to another origin, returning the
    // redirect itself; within the origin 302 keeps GET and token, 307 keeps POST and body, 303
    // turns POST into a bodiless GET.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        HttpRequest req("127.0.0.1", r.path, true);
        req.port = srv.origin.port();
        req.headers = r.headers;
        req.body = r.body;
        EXPECT_EQ(req.send(), r.reply);
        EXPECT_EQ(req.status_code(), r.status);
    }
    std::lock_guard lock(srv.m);
    EXPECT_EQ(srv.reached_elsewhere, std::vector<std::string>{"GET /landed "});   // only the last row
}

TEST(HttpRequest, SameOrigin)
{
    struct row {
        const char* from;
        const char* to;
        bool same;
    } const rows[] = {
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b?c=d", true},
        {"HTTP://Example.com/a", "http://example.com:80/b", true},
        {"https://example.com/a", "https://example.com:443/b", true},
        {"https://example.com/a", "http://example.com/a", false},   // never down to http
        {"http://example.com/a", "https://example.com/a", false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.2:8080/a", false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/a", false},
        {"http://example.com/a", "ftp://example.com/a", false},
        {"http://example.com/a", "not an address", false},
    };
    // Scheme and host ignore case and an explicit default port equals none; any difference in
    // scheme, host or port, an unknown scheme or an unparsable address gives false.
    for (const auto& r : rows)
        EXPECT_EQ(same_origin(r.from, r.to), r.same) << r.from << " -> " << r.to;
}

namespace {

// What a door's verdict on one reply looks like to the caller.
enum class verdict { answer, refused, outage };

struct door_case {
    const char* name;
    standin::scripted_reply reply;
    verdict expected;
};

// The door of the tests: a JSON answer is "{...}".
std::string json_object_door(unsigned status, const std::string& body)
{
    if (status < 200 || status > 299)
        return platform::no_answer_words(status);
    return !body.empty() && body.front() == '{' ? std::string() : platform::unreadable_words;
}

}

TEST(HttpRequestDoor, EveryFailureOfAPeerIsStoppedAtTheDoorForEveryCaller)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::standin_fixture elsewhere;
    // elsewhere would give a valid object, so the redirect row's refusal shows the caller never
    // gets another host's answer.
    elsewhere.server().script("GET", "/moved", {200, "{\"from\":\"elsewhere\"}", "application/json"});
    standin::scripted_reply moved{302, "", "text/plain"};
    moved.headers.emplace("Location", "http://127.0.0.2:" + std::to_string(elsewhere.port()) + "/moved");
    // The cut body starts with {, which the door alone would accept; cutting it after 100 bytes
    // must still refuse it.
    standin::scripted_reply cut{200, std::string(4000, '{'), "application/json"};
    cut.cut_after = 100;
    // 500, 503 and 429 count as outages; 404, a web page, a wrong shape, a cut body and a redirect
    // away are refusals.
    const door_case cases[] = {
        {"answer", {200, "{\"a\":1}", "application/json"}, verdict::answer},
        {"500", {500, "{\"error\":1}", "application/json"}, verdict::outage},
        {"503", {503, "", "text/plain"}, verdict::outage},
        {"429", {429, "{}", "application/json"}, verdict::outage},
        {"404", {404, "{}", "application/json"}, verdict::refused},
        {"web page", {200, "<html>sign in</html>", "text/html"}, verdict::refused},
        {"wrong shape", {200, "[1]", "application/json"}, verdict::refused},
        {"cut mid-body", cut, verdict::refused},
        {"redirect elsewhere", moved, verdict::refused},
    };
    for (const door_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Outages are remembered per server name across requests, so they are cleared before each
        // case and after the loop.
        platform::forget_outages();
        notice_recorder notices;
        standin.server().script("GET", "/door", c.reply);
        auto aim = [&](HttpRequest& r) {
            r.port = standin.port();
            r.server_name = "The maker's server";
            r.not_done = "the list was not loaded";
            r.door = json_object_door;
        };

        // Synchronous: the caller sees an answer or one of the two failures.
        HttpRequest sync("127.0.0.1", "/door", true);
        aim(sync);
        verdict got = verdict::answer;
        std::string text;
        // An outage throws unreachable_error and a refusal reply_error; a send that returns is an
        // answer.
        try {
            sync.send();
        } catch (const platform::unreachable_error& e) {
            got = verdict::outage;
            text = e.what();
        } catch (const platform::reply_error& e) {
            got = verdict::refused;
            text = e.what();
        }
        EXPECT_EQ(got, c.expected) << text;

        // Asynchronous: the completion sees answers only.
        outcome o;
        auto* r = new HttpRequest("127.0.0.1", "/door", true);
        aim(*r);
        send_async(r, o);
        ASSERT_TRUE(o.wait());
        EXPECT_EQ(o.done, c.expected == verdict::answer);
        EXPECT_EQ(o.failed, c.expected != verdict::answer);

        // One message for both: the outage's, or the refusal's of the
        // asynchronous request (the synchronous one is its caller's to tell);
        // the seller's words, never the transport's.
        const auto texts = notices.texts();
        EXPECT_EQ(texts.size(), c.expected == verdict::answer ? 0u : 1u);
        for (const std::string& t : texts) {
            EXPECT_EQ(t.find("HttpSendRequest"), std::string::npos) << t;
            EXPECT_NE(t.find("the list was not loaded"), std::string::npos) << t;
        }
        if (c.expected != verdict::answer) {
            EXPECT_EQ(text.find("HttpSendRequest"), std::string::npos) << text;
            EXPECT_NE(text.find("the list was not loaded"), std::string::npos) << text;
        }
        EXPECT_EQ(platform::server_in_outage("The maker's server"), c.expected == verdict::outage);
        // The status is the failure files', never the seller's.
        if (c.expected != verdict::answer) {
            // For the 404 case the pattern finds 404 as a whole word; the user's texts must hold
            // no status, yet the failure file must start with HTTP status and the number.
            const std::regex status("HTTP|status|\\b" + std::to_string(c.reply.status) + "\\b");
            for (const std::string& t : texts)
                EXPECT_FALSE(std::regex_search(t, status)) << t;
            EXPECT_FALSE(std::regex_search(text, status)) << text;
            EXPECT_EQ(testing_support::read_file("last_failed_status.txt").rfind(
                          "HTTP status " + std::to_string(c.reply.status), 0),
                      0u);
        }
    }
    platform::forget_outages();
}

TEST(HttpRequestDoor, OneServerIsOneOutageWhateverItsAddress)
{
    // eBay's hosts (the API, the web pages) are one server: one notice.
    platform::forget_outages();
    notice_recorder notices;
    // Two hosts share one server_name and both refuse the connection, yet only one notice follows.
    for (const char* host : {"127.0.0.1", "127.0.0.2"}) {
        HttpRequest r(host, "/x", true);
        r.port = testing_support::unused_port();
        r.server_name = "eBay";
        EXPECT_THROW(r.send(), platform::unreachable_error);
    }
    ASSERT_EQ(notices.texts().size(), 1u);
    // The notice carries the request's own words for a refused connection, not the transport
    // library's.
    EXPECT_EQ(notices.texts()[0].find("Couldn't connect"), std::string::npos) << notices.texts()[0];
    EXPECT_NE(notices.texts()[0].find("Nothing answers at its address."), std::string::npos) << notices.texts()[0];
    platform::forget_outages();
}
