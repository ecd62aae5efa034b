/*
 * Tests ebay::access_token against a fake clock and a fake token refresher: when the stored token
 * is returned, when it is renewed from the refresh token, when the result is empty, what a failed
 * renewal leaves behind, and that two threads renew once. seams installs both hooks and removes
 * them in its destructor, so later tests get the real clock and refresher back.
 */
#include "core/settings.h"
#include "ebay/accesstoken.h"
#include "platform/settingsstore.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The clock returns now, starting at 1000; the refresher counts its calls, throws for the refresh
// token 'refused' and otherwise returns a token named after the refresh token that expires 7200
// after now.
struct seams {
    std::int64_t now = 1000;
    int renewals = 0;
    seams()
    {
        set_clock_for_tests([this] { return now; });
        ebay::set_token_refresher_for_tests([this](const std::string& refresh) {
            ++renewals;
            if (refresh == "refused")
                throw std::runtime_error("Failed to refresh token: invalid_grant");
            return ebay::accesstoken{"new-" + refresh, now + 7200};
        });
    }
    ~seams()
    {
        set_clock_for_tests(nullptr);
        ebay::set_token_refresher_for_tests(nullptr);
    }
};

}

TEST(AccessToken, AccessTokenRenewal)
{
    struct row {
        const char* what;
        int access_expires;
        const char* refresh;
        int refresh_expires;   // -1: absent
        const char* expect;
        int renewals;
    };
    // Expiries compare inclusively: an access or refresh token expiring exactly at now (1000)
    // still counts as valid, while 999 has expired.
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
        // A negative value leaves the refresh expiry unwritten.
        if (r.refresh_expires >= 0)
            write_registry_dword("eBay Refresh Token Expires At", r.refresh_expires);
        EXPECT_EQ(ebay::access_token().utf8_string(), r.expect);
        EXPECT_EQ(s.renewals, r.renewals);
        if (r.renewals) {
            // A renewal stores the new expiry: now 1000 plus the refresher's 7200 gives 8200.
            EXPECT_EQ(read_registry_dword("eBay Access Token Expires At", 0), 1000 + 7200);
        }
    }
}

TEST(AccessToken, FailedRenewalLeavesTokensAlone)
{
    testing_support::temp_home home;
    seams s;
    set_ebay_access_token("old");
    write_registry_dword("eBay Access Token Expires At", 10);
    set_ebay_refresh_token("refused");
    write_registry_dword("eBay Refresh Token Expires At", 5000);
    // The refresher's error passes out, and both the stored token and its expiry of 10 stay as
    // they were.
    EXPECT_THROW(ebay::access_token(), std::runtime_error);
    EXPECT_EQ(read_registry_string("eBay Access Token"), "old");
    EXPECT_EQ(read_registry_dword("eBay Access Token Expires At", 0), 10);
}

TEST(AccessToken, TwoThreadsRenewOnce)
{
    testing_support::temp_home home;
    set_clock_for_tests([] { return std::int64_t{1000}; });
    std::atomic<int> renewals{0};
    // The 100 ms sleep makes the two calls overlap; one renewal with both results renewed shows
    // the second caller waited for the first.
    ebay::set_token_refresher_for_tests([&](const std::string& refresh) {
        ++renewals;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ebay::accesstoken{"new-" + refresh, 1000 + 7200};
    });
    set_ebay_access_token("old");
    write_registry_dword("eBay Access Token Expires At", 10);
    set_ebay_refresh_token("r");
    write_registry_dword("eBay Refresh Token Expires At", 5000);
    wxString first, second;
    std::thread other([&] { first = ebay::access_token(); });
    second = ebay::access_token();
    other.join();
    EXPECT_EQ(first, "new-r");
    EXPECT_EQ(second, "new-r");
    EXPECT_EQ(renewals, 1);
    // The hooks here were set by hand, not through seams, so they are cleared by hand.
    ebay::set_token_refresher_for_tests(nullptr);
    set_clock_for_tests(nullptr);
}
