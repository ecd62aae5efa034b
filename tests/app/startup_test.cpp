#include "app/startup.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "ebay/accesstoken.h"
#include "ebay/oauth.h"
#include "ebay/referencedata.h"
#include "platform/outages.h"
#include "support/deadline.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>

namespace {

// Records what start-up asks of the windows; answers from scripts.
struct fake_env : startup_env {
    std::vector<std::string> calls;
    bool tree_empty = false;
    bool setup_result = true;
    bool update_answer = true;
    std::deque<std::pair<bool, std::string>> answers;   // for ask()

    int init_camera() override { return 0; }
    bool category_tree_empty() override { return tree_empty; }
    bool run_setup() override
    {
        calls.push_back("setup");
        return setup_result;
    }
    void refresh_reference_data() override { calls.push_back("refresh"); }
    void message(const std::string& text, const std::string&) override { calls.push_back("message: " + text); }
    void connection_failure() override { calls.push_back("connection failure"); }
    bool offer_update() override
    {
        calls.push_back("offer update");
        return update_answer;
    }
    bool ask(const std::string& message, bool, std::string& answer) override
    {
        calls.push_back("ask: " + message);
        if (answers.empty())
            return false;
        auto a = answers.front();
        answers.pop_front();
        answer = a.second;
        return a.first;
    }
    void open_url(const std::string& url) override { calls.push_back("open " + url); }
    void start_vehicles_download() override { calls.push_back("vehicles"); }
    void create_main_window() override { calls.push_back("frame"); }
    void start_shipping_discount_profiles() override { calls.push_back("discount profiles"); }
    void make_top_window() override { calls.push_back("top"); }

    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

struct startup_fixture : ::testing::Test {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    fake_env env;

    void SetUp() override
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        set_ebay_access_token("tok");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
        set_uploader_credentials("", "");
    }
    void TearDown() override
    {
        set_uploader_credentials("", "");
        ebay::set_token_refresher_for_tests(nullptr);
    }
    void status_reply(int code, std::multimap<std::string, std::string> headers = {})
    {
        standin.server().script("GET", "/status", {code, "x", "text/plain", std::move(headers), -1});
    }
};

}

TEST_F(startup_fixture, StatusOkFillsOnlyEmptyProfileValues)
{
    set_first_name("Kept");
    status_reply(200, {{"X-First-Name", "Server"}, {"X-Last-Name", "Last"}, {"X-Email", "e@x.com"}});
    EXPECT_TRUE(run_startup(env));
    EXPECT_EQ(get_first_name(), "Kept");
    EXPECT_EQ(get_last_name(), "Last");
    EXPECT_EQ(get_my_paypal(), "e@x.com");
    EXPECT_EQ(get_phone(), "");
    EXPECT_EQ(env.calls, (std::vector<std::string>{"refresh", "vehicles", "frame", "discount profiles", "top"}));
    EXPECT_EQ(read_registry_dword("Add Years to MPN", -1), 0);

    auto got = standin.server().received("/status");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].target, "/status?username=&email=&first_name=Kept&last_name=&postal_code=&phone=");
}

TEST_F(startup_fixture, StatusKeysAreEncoded)
{
    set_ebay_user("a b&c");
    set_my_paypal(wxString::FromUTF8("é@x.com"));
    status_reply(200);
    EXPECT_TRUE(run_startup(env));
    EXPECT_EQ(standin.server().received("/status").at(0).params.at("username"), "a b&c");
    EXPECT_EQ(standin.server().received("/status").at(0).params.at("email"), "é@x.com");
}

TEST_F(startup_fixture, StatusFailuresEndStartUp)
{
    struct row {
        int code;
        const char* message;
    } rows[] = {{401, "message: Lister password is invalid."}, {500, "message: Failed to connect to server: 500"}};
    for (const auto& r : rows) {
        fake_env e;
        status_reply(r.code);
        EXPECT_FALSE(run_startup(e));
        EXPECT_TRUE(e.has(r.message)) << r.code;
        EXPECT_TRUE(e.has("frame"));   // the window is shown before the status is judged
        EXPECT_FALSE(e.has("top"));
    }
}

TEST_F(startup_fixture, UnreachableServerShowsTheConnectionDialogBeforeAnyWindow)
{
    write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()), "Server URL");
    EXPECT_FALSE(run_startup(env));
    EXPECT_EQ(env.calls, (std::vector<std::string>{"refresh", "connection failure"}));
}

TEST_F(startup_fixture, UpdateOfferOpensOnlyWebAddresses)
{
    struct row {
        const char* header;
        bool answer;
        bool offered;
        bool opened;
    } rows[] = {
        {"", true, false, false},
        {"https://server.example/download", true, true, true},
        {"https://server.example/download", false, true, false},
        {"file:///etc/passwd", true, true, false},
        {"calc.exe", true, true, false},
    };
    for (const auto& r : rows) {
        fake_env e;
        e.update_answer = r.answer;
        std::multimap<std::string, std::string> h;
        if (*r.header)
            h.emplace("X-Update", r.header);
        status_reply(200, h);
        EXPECT_TRUE(run_startup(e));
        EXPECT_EQ(e.has("offer update"), r.offered) << r.header;
        EXPECT_EQ(e.has(std::string("open ") + r.header), r.opened) << r.header;
    }
}

TEST_F(startup_fixture, SetupGate)
{
    struct row {
        const char* what;
        const char* token;
        bool tree_empty;
        bool refused;
        bool setup;
    } rows[] = {
        {"token and tree", "tok", false, false, false},
        {"empty token", "", false, false, true},
        {"empty tree", "tok", true, false, true},
        {"refused renewal", "tok", false, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fake_env e;
        e.tree_empty = r.tree_empty;
        set_ebay_access_token(r.token);
        write_registry_dword("eBay Access Token Expires At", r.refused ? 10 : 2000000000);
        set_ebay_refresh_token("refresh");
        write_registry_dword("eBay Refresh Token Expires At", 2000000000);
        ebay::set_token_refresher_for_tests([](const std::string&) -> ebay::accesstoken {
            throw ebay::token_refused("Failed to refresh token: invalid_grant");
        });
        status_reply(200);
        EXPECT_TRUE(run_startup(e));
        EXPECT_EQ(e.has("setup"), r.setup);
    }
    // A setup that does not complete ends start-up.
    fake_env e;
    e.setup_result = false;
    set_ebay_access_token("");
    EXPECT_FALSE(run_startup(e));
    EXPECT_FALSE(e.has("frame"));
}

TEST_F(startup_fixture, SalvagedeskListerFromTheServer)
{
    write_registry_dword("Use Salvagedesk", 1);
    standin.server().script("POST", "/listers/default", {200, "bob:pa\\:ss", "text/plain", {}, -1});
    standin.server().script("GET", "/ckuploader", {200, "ok", "text/plain", {}, -1});
    EXPECT_TRUE(run_startup(env));
    EXPECT_EQ(get_uploader_credentials().user, "bob");
    EXPECT_EQ(get_uploader_credentials().password, "pa:ss");
    auto lister = standin.server().received("/listers/default");
    ASSERT_EQ(lister.size(), 1u);
    EXPECT_EQ(lister[0].files.at("token"), "tok");
    auto status = standin.server().received("/ckuploader");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].header("Authorization"), "Basic Ym9iOnBhOnNz");
    EXPECT_TRUE(standin.server().received("/status").empty());
}

TEST_F(startup_fixture, SalvagedeskEmptyReplyAsksForALogin)
{
    write_registry_dword("Use Salvagedesk", 1);
    standin.server().script("POST", "/listers/default", {200, "", "text/plain", {}, -1});
    // Wrong once, then the demo lister the stand-in accepts.
    env.answers = {{true, "demo"}, {true, "wrong"}, {true, "demo"}, {true, "demo"}};
    EXPECT_TRUE(run_startup(env)) << ::testing::PrintToString(env.calls);
    EXPECT_TRUE(env.has("message: Invalid username/password"));
    EXPECT_EQ(get_uploader_credentials().user, "demo");

    fake_env cancelled;
    EXPECT_FALSE(run_startup(cancelled));
    EXPECT_TRUE(cancelled.has("ask: Enter you uploader username:"));
    EXPECT_FALSE(cancelled.has("frame"));
}

TEST(Startup, ListerReplies)
{
    struct row {
        const char* reply;
        const char* user;
        const char* password;
    } rows[] = {{"bob:pa\\:ss", "bob", "pa:ss"}, {"alone", "alone", ""}, {"a:b:c", "a", "b:c"}, {"\\:x:y", ":x", "y"}};
    for (const auto& r : rows) {
        std::string u, p;
        split_lister_reply(r.reply, u, p);
        EXPECT_EQ(u, r.user) << r.reply;
        EXPECT_EQ(p, r.password) << r.reply;
    }
}

TEST(Startup, ConnectingTextNamesTheServerHostOnly)
{
    const std::pair<const char*, const char*> rows[] = {
        {"http://server.partwright.invalid", "Connecting to server.partwright.invalid..."},
        {"https://user:secret@example.com:8443/base/", "Connecting to example.com..."},
        {"http://127.0.0.1:6390", "Connecting to 127.0.0.1..."},
        {"ftp://example.com", "Connecting..."},
        {"", "Connecting..."},
    };
    for (const auto& [url, text] : rows)
        EXPECT_EQ(connecting_text(url), text) << url;
}

TEST(Startup, ShippingDiscountProfilesStoredOnlyWhenGood)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    struct row {
        int status;
        const char* body;
        bool stored;
    } rows[] = {
        {200, "<GetShippingDiscountProfilesResponse><Ack>Success</Ack></GetShippingDiscountProfilesResponse>", true},
        {200, "<GetShippingDiscountProfilesResponse><Ack>Warning</Ack></GetShippingDiscountProfilesResponse>", true},
        {200, "<GetShippingDiscountProfilesResponse><Ack>Failure</Ack></GetShippingDiscountProfilesResponse>", false},
        {500, "<GetShippingDiscountProfilesResponse><Ack>Success</Ack></GetShippingDiscountProfilesResponse>", false},
        {200, "<html>error page</html>", false},
        {200, "not xml <", false},
    };
    // Asked as the start asks: eBay's reply passes the Trading door first.
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    for (const auto& r : rows) {
        write_registry_string("old", "Shipping Discount Profiles");
        standin.server().script("POST", "/ws/api.dll", {r.status, r.body, "text/xml", {}, -1});
        std::promise<void> ended;
        ebay::get_shipping_discount_profiles(
            "seller-token",
            [&ended](HttpRequest* request, const std::string& reply) {
                on_shipping_discount_profiles(request, reply);
                ended.set_value();
            },
            [&ended] { ended.set_value(); });
        ASSERT_EQ(ended.get_future().wait_for(testing_support::fault_deadline), std::future_status::ready);
        EXPECT_EQ(read_registry_string("Shipping Discount Profiles").utf8_string(), r.stored ? r.body : "old") << r.body;
    }
}

// The lister's sign-in at start-up, with the server out of reach or out of
// service at either of its requests: the connection-failure dialog, the
// start's one word, and nothing besides.
TEST_F(startup_fixture, SigningInTheListerInAnOutageShowsOnlyTheConnectionDialog)
{
    const struct {
        const char* fault;
        const char* path;   // the request that fails; empty: the server cannot be reached
        int status;
        std::deque<std::pair<bool, std::string>> answers;
    } rows[] = {
        {"cannot be reached", "", 0, {}},
        {"default lister 502", "/listers/default", 502, {}},
        {"sign-in check 504", "/ckuploader", 504, {{true, "lister"}, {true, "secret"}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fault);
        platform::forget_outages();
        write_registry_dword("Use Salvagedesk", 1);
        testing_support::notice_recorder notices;
        fake_env e;
        e.answers = r.answers;
        standin.server().clear_scripts();
        if (std::string(r.path) == "/ckuploader") {
            standin.server().script("POST", "/listers/default", {200, "", "text/plain", {}, -1});
            standin.server().script("GET", r.path, {r.status, "<html>Bad Gateway</html>", "text/html", {}, -1});
        } else if (*r.path)
            standin.server().script("POST", r.path, {r.status, "<html>Bad Gateway</html>", "text/html", {}, -1});
        else
            write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()),
                                  "Server URL");
        bool started = true;
        EXPECT_NO_THROW(started = run_startup(e));
        EXPECT_FALSE(started) << ::testing::PrintToString(e.calls);
        EXPECT_TRUE(e.has("connection failure"));
        EXPECT_FALSE(e.has("frame"));
        EXPECT_TRUE(notices.texts().empty()) << notices.texts().front();
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    }
    write_registry_dword("Use Salvagedesk", 0);
    platform::forget_outages();
}
