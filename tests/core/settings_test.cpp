#include "core/settings.h"
#include "ebay/oauth.h"
#include "platform/settingsstore.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

struct seams {
    std::int64_t now = 1000;
    int renewals = 0;
    seams()
    {
        set_clock_for_tests([this] { return now; });
        set_token_refresher_for_tests([this](const std::string& refresh) {
            ++renewals;
            if (refresh == "refused")
                throw std::runtime_error("Failed to refresh token: invalid_grant");
            return ebay::accesstoken{"new-" + refresh, now + 7200};
        });
    }
    ~seams()
    {
        set_clock_for_tests(nullptr);
        set_token_refresher_for_tests(nullptr);
    }
};

}

TEST(Settings, TextsRoundTripExactly)
{
    testing_support::temp_home home;
    const char* cases[] = {"", "plain", "two\nlines", "crlf\r\nline", "literal \\n stays", "back\\slash\\",
                           "quote \" and 'single'", "ünïcödé — 部品", "tab\there", "\\\\n"};
    for (const char* c : cases) {
        write_registry_string(wxString::FromUTF8(c), "Text");
        EXPECT_EQ(read_registry_string("Text").utf8_string(), c);
    }
    // Values stored by the older form (line feeds as backslash-n) still read as lines.
    platform::reg_set("", "Old", platform::reg_value::of_text("a\\nb"));
    EXPECT_EQ(read_registry_string("Old").utf8_string(), "a\nb");
}

TEST(Settings, KindsDoNotMix)
{
    testing_support::temp_home home;
    EXPECT_EQ(read_registry_dword("Missing", 42), 42);
    EXPECT_EQ(read_registry_string("Missing"), "");
    write_registry_dword("Number", -5);
    EXPECT_EQ(read_registry_dword("Number", 0), -5);
    EXPECT_EQ(read_registry_string("Number"), "");
    write_registry_string("123", "Text");
    EXPECT_EQ(read_registry_dword("Text", 7), 7);
    write_registry_dword("Add Compatibility", 3);
    EXPECT_TRUE(get_add_compatibility());
    write_registry_string(std::string("History\\5"), "x", "Title");
    EXPECT_EQ(read_registry_string(std::string("History\\5"), "Title"), "x");
}

TEST(Settings, TemplateFallsBackToWelcomePage)
{
    testing_support::temp_home home;
    EXPECT_NE(get_template().Find("Welcome to Partwright!"), wxNOT_FOUND);
    set_template("<p>$TITLE</p>");
    EXPECT_EQ(get_template(), "<p>$TITLE</p>");
}

TEST(Settings, AccessTokenRenewal)
{
    struct row {
        const char* what;
        int access_expires;
        const char* refresh;
        int refresh_expires;   // -1: absent
        const char* expect;
        int renewals;
    };
    const row rows[] = {
        {"valid token", 2000, "r", 5000, "old", 0},
        {"expiry equals now is still valid", 1000, "r", 5000, "old", 0},
        {"expired, no refresh token: the old token", 999, "", 5000, "old", 0},
        {"expired, refresh valid: renewed", 999, "r", 5000, "new-r", 1},
        {"refresh expiry equals now: renewed", 999, "r", 1000, "new-r", 1},
        {"expired, refresh expired: empty", 999, "r", 999, "", 0},
        {"refresh expiry absent: empty", 999, "r", -1, "", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        testing_support::temp_home home;
        seams s;
        set_ebay_access_token("old");
        write_registry_dword("eBay Access Token Expires At", r.access_expires);
        set_ebay_refresh_token(r.refresh);
        if (r.refresh_expires >= 0)
            write_registry_dword("eBay Refresh Token Expires At", r.refresh_expires);
        EXPECT_EQ(get_ebay_access_token().utf8_string(), r.expect);
        EXPECT_EQ(s.renewals, r.renewals);
        if (r.renewals) {
            EXPECT_EQ(read_registry_dword("eBay Access Token Expires At", 0), 1000 + 7200);
        }
    }
}

TEST(Settings, FailedRenewalLeavesTokensAlone)
{
    testing_support::temp_home home;
    seams s;
    set_ebay_access_token("old");
    write_registry_dword("eBay Access Token Expires At", 10);
    set_ebay_refresh_token("refused");
    write_registry_dword("eBay Refresh Token Expires At", 5000);
    EXPECT_THROW(get_ebay_access_token(), std::runtime_error);
    EXPECT_EQ(read_registry_string("eBay Access Token"), "old");
    EXPECT_EQ(read_registry_dword("eBay Access Token Expires At", 0), 10);
}
