#include "core/serverrequest.h"
#include "core/settings.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Members are built in declaration order, so the home exists before the constructor writes the URL
// into it; the destructor clears the credentials before the home goes.
struct server_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    server_env()
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        set_uploader_credentials("", "");
    }
    ~server_env() { set_uploader_credentials("", ""); }
};

}

TEST(ServerRequest, CarriesVersionAndUserLines)
{
    server_env env;
    // With no stored user, the username header is still sent with an empty value; the regex
    // demands exactly these two CRLF-ended lines, in this order.
    ServerRequest r("/status?username=", false);
    EXPECT_EQ(r.host, "127.0.0.1");
    EXPECT_EQ(r.port, env.standin.port());
    EXPECT_FALSE(r.secure);
    EXPECT_FALSE(r.reload);
    EXPECT_TRUE(std::regex_match(r.headers, std::regex("X-Partwright-Version: \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\r\n"
                                                       "X-Partwright-Username: \r\n")))
        << r.headers;
    set_ebay_user("seller_1");
    ServerRequest named("/x", true);
    EXPECT_NE(named.headers.find("X-Partwright-Username: seller_1\r\n"), std::string::npos);
    named.send();
    auto got = env.standin.server().received("/x");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("X-Partwright-Username"), "seller_1");
}

TEST(ServerRequest, AuthorizedWithTokenSendsOnlyTheTokenLine)
{
    server_env env;
    set_ebay_access_token("tok");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    // With a token, the path gains '?' when it has no query and '&' when it has one, and the
    // headers hold only the token line.
    AuthorizedRequest plain("/parts.json", true);
    EXPECT_EQ(plain.path, "/parts.json?");
    EXPECT_EQ(plain.headers, "X-Access-Token: tok\r\n");
    AuthorizedRequest query("/nextnumber?number=5", true);
    EXPECT_EQ(query.path, "/nextnumber?number=5&");
    EXPECT_TRUE(query.user.empty());
}

TEST(ServerRequest, AuthorizedWithoutTokenUsesUploaderCredentials)
{
    server_env env;
    AuthorizedRequest none("/parts.json", true);
    EXPECT_EQ(none.path, "/parts.json");
    EXPECT_NE(none.headers.find("X-Partwright-Version: "), std::string::npos);
    EXPECT_TRUE(none.user.empty());
    EXPECT_TRUE(none.password.empty());

    set_uploader_credentials("bob", "pa:ss");
    AuthorizedRequest creds("/parts.json", true);
    EXPECT_EQ(creds.user, "bob");
    EXPECT_EQ(creds.password, "pa:ss");
    UploaderRequest up("/ckuploader");
    EXPECT_TRUE(up.reload);
    EXPECT_EQ(up.user, "bob");
    up.send();
    EXPECT_EQ(env.standin.server().received("/ckuploader").at(0).header("Authorization"), "Basic Ym9iOnBhOnNz");
}

TEST(ServerRequest, BaseUrls)
{
    // Without a port, 80 or 443 follows the scheme; a trailing slash is dropped from the prefix.
    struct row {
        const char* url;
        const char* host;
        int port;
        bool secure;
        const char* prefix;
    } rows[] = {
        {"http://server.example", "server.example", 80, false, ""},
        {"https://server.example/", "server.example", 443, true, ""},
        {"http://127.0.0.1:8765", "127.0.0.1", 8765, false, ""},
        {"https://h.example:8443/api/v2/", "h.example", 8443, true, "/api/v2"},
    };
    for (const auto& r : rows) {
        base_url b = parse_base_url(r.url);
        EXPECT_EQ(b.host, r.host) << r.url;
        EXPECT_EQ(b.port, r.port) << r.url;
        EXPECT_EQ(b.secure, r.secure) << r.url;
        EXPECT_EQ(b.prefix, r.prefix) << r.url;
    }
    // Rejected: another scheme, no scheme, no host, an out-of-range port and a port with a letter
    // in it.
    for (const char* bad : {"ftp://x", "server.example", "http://", "http://h:99999", "http://h:8a"})
        EXPECT_THROW(parse_base_url(bad), std::invalid_argument) << bad;

    testing_support::temp_home home;
    // The stored URL's prefix goes before the request path: '/models.json' becomes
    // '/base/models.json' on port 9.
    write_registry_string("http://127.0.0.1:9/base", "Server URL");
    ServerRequest r("/models.json", true);
    EXPECT_EQ(r.path, "/base/models.json");
    EXPECT_EQ(r.port, 9);
}
