#include "platform/cookiestore.h"
#include "support/filemode.h"
#include "platform/httprequest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <string>

using testing_support::loopback_server;

namespace {

struct cookie_env {
    testing_support::temp_home home;
    loopback_server server;
    std::string file = platform::default_cookie_file();

    cookie_env()
    {
        server.http().Get("/verify", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "human=yes; Path=/; Max-Age=3600");
            res.set_content("ok", "text/plain");
        });
        server.http().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        server.start();
    }

    std::string get(const std::string& path, bool cookies)
    {
        HttpRequest r("127.0.0.1", path, true);
        r.port = server.port();
        r.cookies = cookies;
        return r.send();
    }
};

}

TEST(CookieStore, KeptBetweenRequestsThatOptIn)
{
    cookie_env env;
    EXPECT_EQ(platform::cookie_file(), env.home.data_dir() + "/Partwright/cookies.txt");   // by default
    EXPECT_EQ(env.get("/echo", true), "");
    env.get("/verify", true);
    EXPECT_EQ(env.get("/echo", true), "human=yes");
    EXPECT_EQ(env.get("/echo", false), "");            // API requests carry no web cookies
    EXPECT_NE(testing_support::read_file(env.file).find("human\tyes"), std::string::npos);
    EXPECT_EQ(testing_support::mode_of(env.file), 0600u);
}

TEST(CookieStore, ReadsWhatTheWebViewStored)
{
    cookie_env env;
    // Cookies written by the other side, as WebKit's text storage writes
    // them: the Netscape fields and an eighth, the SameSite policy, which
    // libcurl's own reader refuses; an HTTP-only one; in a file that came
    // with loose permissions.
    const std::string expires = std::to_string(std::time(nullptr) + 3600);   // an hour on, as WebKit wrote it
    testing_support::write_file(env.file, "127.0.0.1\tFALSE\t/\tFALSE\t" + expires + "\tpassed\t1\tNone\n"
                                          "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc\tLax\r\n"
                                          "# a comment\n\n");
    ::chmod(env.file.c_str(), 0644);
    const std::string sent = env.get("/echo", true);
    EXPECT_NE(sent.find("passed=1"), std::string::npos) << sent;
    EXPECT_NE(sent.find("session=abc"), std::string::npos) << sent;
    EXPECT_EQ(testing_support::mode_of(env.file), 0600u);
    // Written back, they stay for the next request.
    EXPECT_NE(testing_support::read_file(env.file).find("passed\t1"), std::string::npos);
    EXPECT_EQ(env.get("/echo", true), sent);
}

TEST(CookieStore, NoFileKeepsCookiesWithinOneTransfer)
{
    cookie_env env;
    platform::set_cookie_file("");
    env.get("/verify", true);
    EXPECT_EQ(env.get("/echo", true), "");
    EXPECT_EQ(testing_support::mode_of(env.file), 0u);   // nothing written
    platform::use_default_cookie_file();
    EXPECT_EQ(platform::cookie_file(), env.file);
}
