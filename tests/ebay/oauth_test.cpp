/*
 * Tests the eBay sign-in flow end to end: building the consent URL and its scope list, the Basic
 * credentials, the single pending login state, exchanging a consent code, which then calls
 * identity and GetUser, renewing tokens, and the messages given for refused or malformed replies.
 * Each test makes a temp_home so settings written by one test do not leak into the next. Exchange
 * tests point the code at a local server through use_ebay_at, script its replies and then inspect
 * the requests it recorded. Tests that fix the clock with set_clock_for_tests clear it again at
 * the end.
 */
#include "ebay/accesstoken.h"
#include "ebay/oauth.h"
#include "ebay/xml.h"
#include "ebaytest.h"
#include "support/craftedinput.h"
#include "support/processortime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <wx/base64.h>

using namespace ebaytest;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The fifteen scopes, each percent-encoded and joined by %20, in the order the consent URL must
// list them, so the URL can be compared as one exact string.
const char* const scopes_encoded =
    "https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.marketing.readonly"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.marketing"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.inventory.readonly"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.inventory"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.account.readonly"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.account"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.fulfillment.readonly"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.fulfillment"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.analytics.readonly"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.finances"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fsell.payment.dispute"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fcommerce.identity.readonly"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fcommerce.notification.subscription"
    "%20https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope%2Fcommerce.notification.subscription.readonly";

// The redirect the stand-in's consent page gives for a consent URL, as sent
// (a plain socket: the HTTP library would decode the Location header).
std::string consent_redirect(testing_support::standin_fixture& standin, const std::string& url)
{
    // Keeps only the path and query, which requires the URL to begin with the server's base URL.
    const std::string path = url.substr(standin.base_url().size());
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(standin.port()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return {};
    }
    // Connection: close makes the server end the stream after its reply, which is what lets the
    // recv loop below stop at zero bytes.
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        reply.append(buf, size_t(n));
    ::close(fd);
    // Anything but a 302, including a failed connect above, yields an empty string, so the
    // caller's StartsWith check fails.
    if (reply.rfind("HTTP/1.1 302", 0) != 0)
        return {};
    const size_t at = reply.find("\r\nLocation: ");
    if (at == std::string::npos)
        return {};
    // 12 is the length of "\r\nLocation: " (2 + 10), so b points at the first character of the
    // header value, left undecoded.
    const size_t b = at + 12;
    return reply.substr(b, reply.find("\r\n", b) - b);
}

// The raw value of a query key ("" when missing), left encoded.
std::string raw_query_value(const std::string& url, const std::string& key)
{
    // With no '?' there is no query, and the result is empty.
    const size_t q = url.find('?');
    if (q == std::string::npos)
        return {};
    std::string rest = url.substr(q + 1);
    size_t at = 0;
    // Walks the '&'-separated items and returns the first whose text starts with "key=", still
    // percent-encoded. For "?code=x&state=f00dfeed" and key "state", the second item matches and
    // "f00dfeed" is returned.
    while (at <= rest.size()) {
        size_t amp = rest.find('&', at);
        std::string item = rest.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        if (item.rfind(key + "=", 0) == 0)
            return item.substr(key.size() + 1);
        if (amp == std::string::npos)
            break;
        at = amp + 1;
    }
    return {};
}

}

TEST(EbayOAuth, ConsentUrlIsExact)
{
    testing_support::temp_home home;
    use_ebay_at("");
    write_registry_string("", "eBay URL");
    // The state goes last and unencoded, after the app ID, the redirect name and the full scope
    // list.
    EXPECT_EQ(ebay::consent_url("0123abcd"),
              std::string("https://auth.ebay.com/oauth2/authorize?client_id=Partwrig-Test-PRD-a1b2c3d4e-5f6a7b8c"
                          "&redirect_uri=Partwright_Test-Partwrig-Test-P-abcdef&response_type=code&scope=") +
                  scopes_encoded + "&state=0123abcd");
    // scope_list is the plain, unencoded form: space-separated and starting with the base scope.
    EXPECT_EQ(ebay::scope_list().find("https://api.ebay.com/oauth/api_scope https://api.ebay.com/oauth/api_scope/sell.marketing.readonly "), 0u);
    const std::string scopes = ebay::scope_list();
    // Fourteen separators means exactly fifteen scopes, matching scopes_encoded.
    EXPECT_EQ(std::count(scopes.begin(), scopes.end(), ' '), 14);
    // Outside values cannot break the query.
    write_registry_string("a&b=c d", "eBay App ID");
    // '&', '=' and ' ' in the app ID come out as %26, %3D and %20, so they cannot start a new
    // query key.
    EXPECT_THAT(ebay::consent_url("s"), HasSubstr("client_id=a%26b%3Dc%20d&"));
}

TEST(EbayOAuth, BasicAuthIsAppAndCertInBase64)
{
    testing_support::temp_home home;
    use_ebay_at("");
    const std::string expected = std::string(app_id) + ":" + cert_id;
    // The expected value is base64 of "app:cert", and it must hold no line breaks, since it goes
    // into a header.
    EXPECT_EQ(ebay::basic_auth(), wxBase64Encode(expected.data(), expected.size()).utf8_string());
    EXPECT_EQ(ebay::basic_auth().find('\n'), std::string::npos);
}

TEST(EbayOAuth, LoginStateIsCheckedExactly)
{
    testing_support::temp_home home;
    EXPECT_FALSE(ebay::is_login_state(""));
    const std::string url = ebay::begin_login();
    const std::string first = ebay::login_state();
    // Each begin_login makes a fresh 32-character state and a consent URL built from that state.
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(url, ebay::consent_url(first));
    ebay::begin_login();
    const std::string state = ebay::login_state();
    EXPECT_NE(state, first);
    // Only the latest state is accepted. Starting a new login voids the previous one, and an empty
    // string is refused both before and after a login begins.
    EXPECT_FALSE(ebay::is_login_state(first));
    EXPECT_TRUE(ebay::is_login_state(state));
    EXPECT_FALSE(ebay::is_login_state(state.substr(1)));
    EXPECT_FALSE(ebay::is_login_state(""));
    std::string other = state;
    // Changing one character is enough to be refused: index 5 becomes 'b' if it was 'a' and 'a'
    // otherwise, so the state always differs.
    other[5] = other[5] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(ebay::is_login_state(other));
}

TEST(EbayOAuth, ConsentCodeExchangeIdentityAndGetUser)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    // Sets the address the server's consent page redirects to, which the location below must begin
    // with.
    standin.server().put("oauth.redirect", "http://127.0.0.1:6390/");

    // Uses the raw-socket helper so the code in Location is seen exactly as sent, before any
    // decoding.
    const std::string location = consent_redirect(standin, ebay::consent_url("f00dfeed"));
    ASSERT_THAT(location, StartsWith("http://127.0.0.1:6390/?code="));
    EXPECT_EQ(raw_query_value(location, "state"), "f00dfeed");
    const auto consent = standin.server().received("/oauth2/authorize");
    ASSERT_EQ(consent.size(), 1u);
    // The server's recorded params are decoded, so they must equal the plain scope list and
    // redirect name.
    EXPECT_EQ(consent[0].params.at("scope"), ebay::scope_list());
    EXPECT_EQ(consent[0].params.at("redirect_uri"), runame);

    // The code goes on exactly as the redirect carried it.
    const std::string code = raw_query_value(location, "code");
    // A single login runs three calls in order: the token exchange, the identity lookup and
    // GetUser. The fields of info come from all three.
    const ebay::logininfo info = ebay::login(code);
    const nlohmann::json tokens = nlohmann::json::parse(fixture("rest/oauth-token-code.json"));
    EXPECT_EQ(info.access_token, tokens["access_token"]);
    EXPECT_EQ(info.refresh_token, tokens["refresh_token"]);
    EXPECT_EQ(info.expires_in, 7200);
    EXPECT_EQ(info.refresh_token_expires_in, 47304000);
    EXPECT_EQ(info.username, "cedarflats_parts");
    EXPECT_EQ(info.email, "orders@cedarflats.example");
    EXPECT_EQ(info.name, "Morgan T. Ellery");
    EXPECT_EQ(info.phone, "(740) 555-0142");
    EXPECT_EQ(info.postal_code, "43701");

    const auto token = standin.server().received("/identity/v1/oauth2/token");
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(token[0].header("Authorization"), "Basic " + ebay::basic_auth());
    // The form body's order is fixed, and the code is passed through byte for byte, without
    // re-encoding.
    EXPECT_EQ(token[0].body, "grant_type=authorization_code&redirect_uri=" + std::string(runame) + "&code=" + code);
    const auto identity = standin.server().received("/commerce/identity/v1/user/");
    ASSERT_EQ(identity.size(), 1u);
    EXPECT_EQ(identity[0].header("Authorization"), "Bearer " + info.access_token);
    const auto getuser = standin.server().received("/ws/api.dll");
    ASSERT_EQ(getuser.size(), 1u);
    EXPECT_EQ(getuser[0].header("X-EBAY-API-CALL-NAME"), "GetUser");
    EXPECT_EQ(getuser[0].header("X-EBAY-API-SITEID"), "100");
    // GetUser is authorised with the access token from the exchange, through the IAF header rather
    // than a Bearer header.
    EXPECT_EQ(getuser[0].header("X-EBAY-API-IAF-TOKEN"), info.access_token);
    EXPECT_EQ(getuser[0].body,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><GetUserRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
              "<UserID>cedarflats_parts</UserID><DetailLevel>ReturnAll</DetailLevel></GetUserRequest>");

    // A code is good once.
    try {
        ebay::login(code);
        ADD_FAILURE() << "a redeemed code was accepted";
    } catch (const std::runtime_error& e) {
        // The server remembers redeemed codes, so a second exchange with the same code fails with
        // invalid_grant.
        EXPECT_THAT(e.what(), StartsWith("Failed to login:\ninvalid_grant\n"));
    }
}

TEST(EbayOAuth, ConsentRefusedRedirectsWithError)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    standin.server().put("oauth.deny", "1");
    const std::string location = consent_redirect(standin, ebay::consent_url("abc"));
    // On refusal the server redirects with the state first, then the error and its encoded
    // description, and no code.
    EXPECT_EQ(location, "http://127.0.0.1:6390/?state=abc&error=access_denied&error_description=The%20user%20denied%20access");
}

TEST(EbayOAuth, LoginTable)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    struct row {
        const char* name;
        int status;
        std::string body;
        // A trailing "..." marks a prefix match. The gateway row uses one because the server's
        // port varies from run to run.
        std::string expected;   // whole message, or a prefix ending in "..."
    };
    // An error with a description gives "Failed to login:" and both parts on separate lines, while
    // an error alone stays on one line after ": ". A missing refresh_token surfaces as the JSON
    // library's own out_of_range message.
    const row rows[] = {
        {"error with description", 400, fixture("rest/oauth-token-error.json"),
         "Failed to login:\ninvalid_grant\nthe authorization code has expired, was already redeemed, or belongs to a "
         "different application"},
        {"error alone", 400, R"({"error":"invalid_request"})", "Failed to login: invalid_request"},
        {"no access_token", 200, R"({"token_type":"User Access Token"})",
         "eBay gave no usable answer: the eBay sign-in was not finished.\n(the answer carries no access token)"},
        {"a gateway's error page", 502, "<html>Bad Gateway</html>",
         "eBay at 127.0.0.1:..."},
        {"a web page", 200, "<html>Sign in to the network</html>",
         "eBay gave no usable answer: the eBay sign-in was not finished.\n(a web page came instead of the answer)"},
        {"refresh_token missing", 200, R"({"access_token":"a","expires_in":7200,"refresh_token_expires_in":9})",
         "[json.exception.out_of_range..."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Clears the recorded requests so the checks after the try see only this row's traffic.
        standin.server().clear_received();
        standin.server().script("POST", "/identity/v1/oauth2/token", {r.status, r.body, "application/json", {}, 1});
        try {
            ebay::login("code");
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            if (r.expected.size() > 3 && r.expected.compare(r.expected.size() - 3, 3, "...") == 0)
                EXPECT_THAT(e.what(), StartsWith(r.expected.substr(0, r.expected.size() - 3)));
            else
                EXPECT_EQ(e.what(), r.expected);
        }
        // Nothing goes on to identity or GetUser after a failed exchange.
        EXPECT_TRUE(standin.server().received("/commerce/identity/v1/user/").empty());
        // A failed exchange must stop the login before the identity and GetUser calls are made.
        EXPECT_TRUE(standin.server().received("/ws/api.dll").empty());
    }
}

TEST(EbayOAuth, TokenRepliesOutOfShapeAreRefusedWithAMessage)
{
    // 100000 nested brackets are far past the 32-level limit named in the expected message.
    const std::string deep_error = R"({"error":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const struct {
        const char* name;
        std::string reply;
        const char* message;
    } rows[] = {
        {"deeply nested error", deep_error, "The token reply nests more than 32 levels deep"},
        {"lifetime beyond any clock",
         R"({"access_token":"a","refresh_token":"r","expires_in":9223372036854775807,"refresh_token_expires_in":9})",
         "The token reply's \"expires_in\" is out of range"},
        {"lifetime as a huge fraction",
         R"({"access_token":"a","refresh_token":"r","expires_in":1e300,"refresh_token_expires_in":9})",
         "The token reply's \"expires_in\" is out of range"},
        {"negative lifetime",
         R"({"access_token":"a","refresh_token":"r","expires_in":7200,"refresh_token_expires_in":-1})",
         "The token reply's \"refresh_token_expires_in\" is out of range"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        try {
            ebay::read_code_reply(r.reply);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
        // read_refresh_reply gets only the rows about nesting or "expires_in". No expectation is
        // set for how it treats a bad refresh-token lifetime.
        if (std::string(r.message).find("refresh_token_expires_in") == std::string::npos)
            try {
                ebay::read_refresh_reply(r.reply);
                ADD_FAILURE() << "read";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), r.message);
            }
    }
    try {
        ebay::read_identity_username(R"({"username":)" + std::string(100000, '[') + std::string(100000, ']') + "}");
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The user reply nests more than 32 levels deep");
    }
    EXPECT_EQ(ebay::read_identity_username(R"({"username":"seller","x":[[1]]})"), "seller");
    // A fractional lifetime is truncated, so 7200.9 reads as 7200, and a refresh-token lifetime of
    // 0 is still in range.
    const ebay::logininfo info = ebay::read_code_reply(
        R"({"access_token":"a","refresh_token":"r","expires_in":7200.9,"refresh_token_expires_in":0})");
    EXPECT_EQ(info.expires_in, 7200);
    EXPECT_EQ(info.refresh_token_expires_in, 0);
}

// The sign-in and identity replies are read in one pass: an array of many
// small objects, or a long string of brackets, costs in proportion to its
// size (a linear reader takes a fraction of the budget at 1 MiB, with the
// sanitizers).
TEST(EbayOAuth, RepliesAreReadInTimeLinearInTheirSize)
{
    const struct {
        const char* name;
        std::string head, piece, tail;
    } shapes[] = {
        {"many small objects", R"({"username":"seller","x":[{}, )", R"({"a":1},)", "{}]}"},
        {"brackets in a string", R"({"username":"seller","x":")", "[{", "\"}"},
    };
    for (const auto& shape : shapes)
        for (const std::size_t size : testing_support::timed_sizes) {
            // crafted repeats piece between head and tail to build a reply of about size bytes.
            // Each shape is timed at every size in timed_sizes against budget_seconds for that
            // size.
            const std::string reply = testing_support::crafted(shape.head, shape.piece, size, shape.tail);
            std::string user;
            // Processor time is measured rather than wall time, so waiting on other processes does
            // not count against the budget.
            const double seconds =
                testing_support::processor_seconds([&] { user = ebay::read_identity_username(reply); });
            EXPECT_EQ(user, "seller") << shape.name;
            EXPECT_LE(seconds, testing_support::budget_seconds(size, 1.0)) << shape.name << " at " << size << " bytes";
        }
}

TEST(EbayOAuth, SellerWithoutPhoneFailsTheExchange)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    standin.server().script("POST", "/identity/v1/oauth2/token",
                            {200, fixture("rest/oauth-token-code.json"), "application/json", {}, 1});
    std::string user = fixture("trading/GetUser.xml");
    // Removes the whole Phone element: from "<Phone>" through the end of "</Phone>", which is 8
    // characters long.
    const size_t b = user.find("<Phone>");
    user.erase(b, user.find("</Phone>") + 8 - b);
    standin.server().script("POST", "/ws/api.dll", {200, user, "text/xml", {}, 1});
    try {
        ebay::login("code");
        ADD_FAILURE() << "no exception";
    } catch (const ebay::missing_element& e) {
        // The exception names the missing element by its path, so the failure points at the exact
        // field.
        EXPECT_EQ(e.path(), "//User/RegistrationAddress/Phone");
    }
}

TEST(EbayOAuth, Renewal)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    // A fixed clock makes expires_at predictable: 1'800'000'000 plus the reply's 7200 seconds.
    set_clock_for_tests([] { return std::int64_t(1'800'000'000); });

    // A refresh token with '+', '/' and '=' reaches eBay unchanged.
    const std::string refresh = "v^1.1#i^1#r^1#f^0#t^Ul4x+gTY/0gon==";
    const ebay::accesstoken t = ebay::refresh_token(refresh);
    EXPECT_EQ(t.access_token, nlohmann::json::parse(fixture("rest/oauth-token-refresh.json"))["access_token"]);
    EXPECT_EQ(t.expires_at, 1'800'000'000 + 7200);
    const auto got = standin.server().received("/identity/v1/oauth2/token");
    ASSERT_EQ(got.size(), 1u);
    // The recorded params are decoded, so the refresh token must arrive unchanged, including its
    // '+', '/' and '='.
    EXPECT_EQ(got[0].params.at("refresh_token"), refresh);
    EXPECT_EQ(got[0].params.at("scope"), ebay::scope_list());
    EXPECT_EQ(got[0].params.at("grant_type"), "refresh_token");
    EXPECT_EQ(got[0].header("Authorization"), "Basic " + ebay::basic_auth());
    // In the raw form body each of '^', '#', '+', '/' and '=' must be percent-encoded, which is
    // what keeps '+' from being read back as a space.
    EXPECT_THAT(got[0].body, HasSubstr("refresh_token=v%5E1.1%23i%5E1%23r%5E1%23f%5E0%23t%5EUl4x%2BgTY%2F0gon%3D%3D&"));

    // eBay refuses: a clear message, not a JSON type error.
    standin.server().script("POST", "/identity/v1/oauth2/token",
                            {400, R"({"error":"invalid_grant","error_description":"the refresh token was revoked"})",
                             "application/json", {}, 1});
    try {
        ebay::refresh_token(refresh);
        ADD_FAILURE() << "no exception";
    } catch (const ebay::token_refused& e) {
        EXPECT_STREQ(e.what(), "Failed to refresh token: invalid_grant\nthe refresh token was revoked");
    }
    standin.server().script("POST", "/identity/v1/oauth2/token",
                            {400, R"({"error":"invalid_client"})", "application/json", {}, 1});
    // The inner catch checks the message and then rethrows, so EXPECT_THROW checks the exception
    // type as well.
    EXPECT_THROW(
        {
            try {
                ebay::refresh_token(refresh);
            } catch (const ebay::token_refused& e) {
                EXPECT_STREQ(e.what(), "Failed to refresh token: invalid_client");
                throw;
            }
        },
        ebay::token_refused);
    // Puts the real clock back so later tests do not see the fixed time.
    set_clock_for_tests({});
}

TEST(EbayOAuth, ExpiredAccessTokenIsRenewedThroughEbay)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    set_clock_for_tests([] { return std::int64_t(1'700'000'000); });
    set_ebay_access_token("old");
    // The stored access token expired one second before the fixed clock, while the refresh token
    // is still valid, so access_token() has to renew.
    write_registry_dword("eBay Access Token Expires At", 1'699'999'999);
    set_ebay_refresh_token("refresh+me/please");
    write_registry_dword("eBay Refresh Token Expires At", 1'800'000'000);
    const std::string renewed = ebay::access_token().utf8_string();
    EXPECT_EQ(renewed, nlohmann::json::parse(fixture("rest/oauth-token-refresh.json"))["access_token"]);
    // The renewed expiry is stored as clock plus 7200: 1'700'000'000 + 7200.
    EXPECT_EQ(read_registry_dword("eBay Access Token Expires At", 0), 1'700'000'000 + 7200);
    // The server records the last refresh token it received, and the token must arrive with '+'
    // and '/' intact.
    EXPECT_EQ(standin.server().get("oauth.last_refresh_token").value_or(""), "refresh+me/please");
    set_clock_for_tests({});
}
