#include "app/firstrunsetup.h"
#include "core/listingtemplates.h"
#include "app/setupserver.h"
#include "core/resources.h"
#include "core/settings.h"
#include "ebay/categories.h"
#include "support/deadline.h"
#include "support/loopback.h"
#include "support/rawclient.h"
#include "support/tempsettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>
#include <mutex>

using namespace std::chrono_literals;
using testing_support::parse_raw_reply;
using testing_support::raw_get;
using testing_support::raw_reply;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// A fixed clock so the expiry times stored for the tokens can be checked exactly as fixed_now plus
// the lifetime eBay gave.
const std::int64_t fixed_now = 1700000000;

// What the browser sees on the setup server.
raw_reply browse(int port, const std::string& target)
{
    // raw_get returns the reply's raw bytes; an empty string means the server closed without
    // answering.
    return parse_raw_reply(raw_get(port, target));
}

// The nonce path of a page served after sign-in ("/<nonce>/").
std::string base_of(const std::string& page)
{
    const std::string marker = "<base href=\"";
    const size_t at = page.find(marker);
    if (at == std::string::npos)
        return {};
    // Takes the text from just after the marker up to the next double quote; an empty result means
    // the page carries no base element.
    return page.substr(at + marker.size(), page.find('"', at + marker.size()) - at - marker.size());
}

struct setup_flow : ::testing::Test {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    setup_server_options options;
    std::mutex mutex;
    std::vector<std::string> messages;
    // Set by the open_consent hook with the consent address; consent_redirect() re-arms it after
    // each read.
    std::promise<std::string> consent;
    std::future<bool> running;

    void SetUp() override
    {
        set_clock_for_tests([] { return fixed_now; });
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        write_registry_string("dev-id", "eBay Dev ID");
        write_registry_string("app-id", "eBay App ID");
        write_registry_string("cert-id", "eBay Cert ID");
        write_registry_string("Partwright-Test-RuName", "eBay RuName");
        // An unused port per test, and short read and request timeouts, so one test cannot block
        // another or hang on a silent connection.
        options.port = testing_support::unused_port();
        options.templates_folder = home.path() + "/templates";
        options.read_timeout = 5s;
        options.request_timeout = 10s;
        for (int i = 0; i < listing_template_count; ++i)
            testing_support::write_file(options.templates_folder + "/" + listing_template_files[i],
                                        "<p>template " + std::to_string(i) + "</p>\r\n$TITLE\r\n\rend");
        standin.server().put("oauth.redirect", "http://127.0.0.1:" + std::to_string(options.port) + "/");
    }

    void TearDown() override
    {
        // A setup still waiting after a failed assertion would keep the thread, and with it the
        // future's destructor, blocked; a denied consent makes it stop.
        if (running.valid() && running.wait_for(0s) != std::future_status::ready) {
            // Let a setup that a failed test left waiting come to an end.
            standin.server().put("oauth.deny", "1");
            try {
                // consent_redirect throws if the consent page never opened; the exception is
                // dropped so teardown still resets the clock.
                browse(options.port, consent_redirect());
            } catch (...) {
            }
            running.wait_for(10s);
        }
        set_clock_for_tests(nullptr);
    }

    // Runs setup as the program would, on a thread of its own.
    void start()
    {
        running = std::async(std::launch::async, [this] {
            first_run_hooks hooks;
            hooks.message = [this](const std::string& text, const std::string& caption) {
                std::lock_guard lock(mutex);
                messages.push_back(caption + ": " + text);
            };
            // begin_login's address is handed to the test instead of being opened in a real
            // browser.
            hooks.open_consent = [this] { consent.set_value(ebay::begin_login()); };
            // Any exception from setup is kept in the future and reappears at running.get().
            return run_first_run_setup(hooks, options);
        });
    }

    // Plays the browser on eBay's consent page: the target on the setup
    // server that eBay's redirect leads to.
    std::string consent_redirect()
    {
        auto f = consent.get_future();
        // fault_deadline bounds the wait, so a setup that never opens consent fails the test
        // instead of hanging it.
        if (f.wait_for(testing_support::fault_deadline) != std::future_status::ready)
            throw std::runtime_error("the consent page was not opened");
        const std::string address = f.get();
        // A promise hands out its future only once, so a new promise holding the same address lets
        // a later call, such as the one in TearDown, read it again.
        consent = std::promise<std::string>();
        consent.set_value(address);   // a later call finds it again
        const std::string base = standin.base_url();
        EXPECT_THAT(address, StartsWith(base + "/oauth2/authorize?"));
        // Raw bytes: the location must arrive exactly as eBay wrote it.
        const raw_reply res = parse_raw_reply(testing_support::raw_exchange(
            standin.port(), "GET " + address.substr(base.size()) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
        if (res.status != 302)
            throw std::runtime_error("the consent page did not redirect");
        const std::string location = res.header("Location");
        const std::string setup = "http://127.0.0.1:" + std::to_string(options.port);
        EXPECT_THAT(location, StartsWith(setup + "/?"));
        return location.substr(setup.size());
    }

    // Returns false when setup has not ended within fault_deadline; otherwise stores its result,
    // which rethrows if setup threw.
    bool finished(bool& result)
    {
        if (running.wait_for(testing_support::fault_deadline) != std::future_status::ready)
            return false;
        result = running.get();
        return true;
    }

    std::vector<std::string> shown()
    {
        // Copied under the lock because the message hook runs on setup's thread.
        std::lock_guard lock(mutex);
        return messages;
    }

    static std::string stored(const char* name) { return read_registry_string(name).utf8_string(); }
};

}

TEST(SetupQuery, ParseQueryTable)
{
    // The cases pin parse_query: percent escapes are decoded while '+' stays a plus, broken
    // escapes stay as written, only the text after the last unescaped '?' is read, the last
    // duplicate key wins, a backslash keeps the next '&', '=' or '?' literal, empty pairs are
    // skipped, and a path with no '?' comes back as one key with an empty value.
    struct {
        const char* path;
        std::map<std::string, std::string> expected;
    } const cases[] = {
        {"/?name=Jos%C3%A9&zip=97230", {{"name", "Jos\xc3\xa9"}, {"zip", "97230"}}},
        {"/?paypal=a+b%2Bc%40example.com", {{"paypal", "a+b+c@example.com"}}},
        {"/?a=%41%zz%4", {{"a", "A%zz%4"}}},
        {"/first?second?a=1", {{"a", "1"}}},
        {"/?a=1&a=2", {{"a", "2"}}},
        {"/?flag&b=", {{"flag", ""}, {"b", ""}}},
        {"/?a=b=c", {{"a", "c"}}},
        {"/?a=x\\&y&b=2", {{"a", "x&y"}, {"b", "2"}}},
        {"/?a=1\\=2", {{"a", "1=2"}}},
        {"/?q=what\\?&r=1", {{"q", "what?"}, {"r", "1"}}},
        {"/?&&x=7&", {{"x", "7"}}},
        {"/?", {}},
        {"/logo.png", {{"/logo.png", ""}}},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> got;
        // Keys and values arrive as wxString, so they are compared as UTF-8.
        for (const auto& [k, v] : parse_query(c.path))
            got[k.utf8_string()] = v.utf8_string();
        EXPECT_EQ(got, c.expected) << c.path;
    }
}

TEST(SetupQuery, TemplateGridTable)
{
    // Taken together the cases fit a grid of two columns 496 pixels wide from x = 7 and five rows
    // 84 pixels tall from y = 200, counted with division that truncates toward zero: (503 - 7) /
    // 496 = 1 and (540 - 200) / 84 = 4 give cell 1 * 5 + 4 = 9, while y = 117 gives -83 / 84 = 0
    // and y = 116 gives -1.
    struct {
        const char* x;
        const char* y;
        int index;
    } const cases[] = {
        {"7", "200", 0},      // top left corner: black_carbon.html
        {"503", "540", 9},    // bottom right cell: blueprint.html
        {"503", "620", -1},   // below the grid: the picker again
        {"7", "117", 0},      // up to 83 pixels above the first row counts as row 0
        {"7", "116", -1},
        {"7", "199", 0},
        {"7", "283", 0},
        {"7", "284", 1},
        {"0", "200", 0},      // left of x = 7 is still the left column
        {"-488", "200", 0},
        {"-489", "200", -1},
        {"502", "200", 0},
        {"503", "200", 5},
        {"998", "619", 9},
        {"998", "620", -1},
        {"999", "200", -1},   // a third column does not exist
        {"abc", "200", 0},    // not a number reads as 0
        {" 12px", "300", 1},
        {"7", "", -1},        // y missing: 0, above the grid
        {"99999999999999999999", "200", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(template_index_at(c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_STREQ(listing_template_files[0], "black_carbon.html");
    EXPECT_STREQ(listing_template_files[9], "blueprint.html");
}

TEST(SetupQuery, TemplateFileIsReadAsText)
{
    testing_support::temp_home home;
    const std::string path = home.path() + "/t.html";
    testing_support::write_file(path, "a\r\nb\r\n\r\nc\rd\n\r");
    // Only CR LF pairs become LF; the lone CR in "c\rd" and the trailing LF CR stay as they are.
    EXPECT_EQ(read_listing_template(path), "a\nb\n\nc\rd\n\r");
    // A missing file reads as an empty template rather than an error.
    EXPECT_EQ(read_listing_template(home.path() + "/missing.html"), "");
}

TEST_F(setup_flow, ConsentProfileAndTemplateThenStoresTokensLast)
{
    start();
    const std::string redirect = consent_redirect();
    EXPECT_THAT(redirect, HasSubstr("code=")) << redirect;

    // A connection that sends nothing does not hold setup up.
    testing_support::raw_connection idle(options.port);
    ASSERT_TRUE(idle.connected());

    const auto t0 = std::chrono::steady_clock::now();
    const raw_reply profile = browse(options.port, redirect);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
    EXPECT_EQ(profile.status_line, "HTTP/1.0 200 OK");
    EXPECT_EQ(profile.header("Content-Type"), "text/html");
    // The length header must match the body exactly, since the reply is read over HTTP/1.0.
    EXPECT_EQ(profile.header("Content-Length"), std::to_string(profile.body.size()));
    EXPECT_THAT(profile.body, HasSubstr("placeholder=\"PayPal email\""));
    const std::string base = base_of(profile.body);
    // base_of returns the nonce path with both slashes, so this length is that of the whole path.
    ASSERT_EQ(base.size(), 34u) << profile.body.substr(0, 300);
    // Nothing is stored before the template is chosen.
    EXPECT_EQ(stored("eBay Access Token"), "");

    // The page's pictures, on the nonce path as its relative links ask for them.
    const raw_reply logo = browse(options.port, base + "logo.png");
    EXPECT_EQ(logo.header("Content-Type"), "image/png");
    // The logo is resource 110 of the program's PNG resources, served byte for byte.
    EXPECT_EQ(logo.body, load_resource("PNG", 110));

    const raw_reply picker =
        browse(options.port, base + "?name=Jos%C3%A9&number=555-0101&paypal=a%2Bb%40example.com&zip=97230");
    EXPECT_EQ(picker.status, 200);
    EXPECT_THAT(picker.body, HasSubstr("templates.png"));
    EXPECT_EQ(base_of(picker.body), base);
    EXPECT_EQ(stored("First Name"), "Jos\xc3\xa9");
    EXPECT_EQ(stored("Phone"), "555-0101");
    EXPECT_EQ(stored("My PayPal"), "a+b@example.com");
    EXPECT_EQ(stored("My Postal Code"), "97230");

    // A click beside the gallery shows the picker again; one on it completes setup.
    EXPECT_THAT(browse(options.port, base + "?x=503&y=620").body, HasSubstr("templates.png"));
    // x = 503, y = 540 is cell 9, blueprint.html, which gives the "template 9" text checked below.
    const raw_reply end = browse(options.port, base + "?x=503&y=540");
    EXPECT_EQ(end.status_line, "HTTP/1.0 200 OK");
    EXPECT_EQ(end.body, "Welcome to Partwright! The software will be opening shortly.");

    bool result = false;
    ASSERT_TRUE(finished(result));
    EXPECT_TRUE(result);
    // A successful run shows no message at all.
    EXPECT_TRUE(shown().empty());

    // The template's text (CR LF read as LF), not its name.
    EXPECT_EQ(stored("Template"), "<p>template 9</p>\n$TITLE\n\rend");
    const nlohmann::json tokens =
        nlohmann::json::parse(standin.server().read_fixture("ebay/rest/oauth-token-code.json"));
    EXPECT_EQ(stored("eBay Access Token"), tokens["access_token"]);
    EXPECT_EQ(stored("eBay Refresh Token"), tokens["refresh_token"]);
    EXPECT_EQ(read_registry_dword("eBay Access Token Expires At", 0), fixed_now + 7200);
    EXPECT_EQ(read_registry_dword("eBay Refresh Token Expires At", 0), fixed_now + 47304000);
    EXPECT_EQ(stored("eBay user"), "cedarflats_parts");
    EXPECT_THAT(stored("Conditions"), HasSubstr("itemConditionPolicies"));
    EXPECT_THAT(stored("eBay Details"), HasSubstr("GeteBayDetailsResponse"));
    EXPECT_THAT(stored("Store"), HasSubstr("GetStoreResponse"));
    EXPECT_FALSE(load_category_tree().empty());

    // eBay was asked in this order: the exchange, then the reference data.
    std::vector<std::string> asked;
    for (const auto& r : standin.server().received()) {
        if (r.path == "/ws/api.dll")
            asked.push_back(r.header("X-EBAY-API-CALL-NAME"));
        else if (r.path != "/oauth2/authorize")
            asked.push_back(r.target);
    }
    EXPECT_THAT(asked, ::testing::ElementsAre(
                           "/identity/v1/oauth2/token", "/commerce/identity/v1/user/", "GetUser",
                           "/commerce/taxonomy/v1/category_tree/100/get_category_subtree?category_id=6028",
                           "/sell/metadata/v1/marketplace/EBAY_MOTORS_US/"
                           "get_item_condition_policies?filter=categoryIds:%7B6755%7D",
                           "GeteBayDetails", "GetStore"));
    // The last SOAP request must name the signed-in user taken from the identity reply.
    EXPECT_THAT(standin.server().received("/ws/api.dll").back().body, HasSubstr("<UserID>cedarflats_parts<"));
}

TEST_F(setup_flow, StoredPostalCodeLetsConsentAloneComplete)
{
    // With a postal code already stored, a good consent finishes setup without the profile or
    // picker pages, so no template is stored.
    write_registry_string("10001", "My Postal Code");
    start();
    const raw_reply end = browse(options.port, consent_redirect());
    EXPECT_EQ(end.body, "Welcome to Partwright! The software will be opening shortly.");
    bool result = false;
    ASSERT_TRUE(finished(result));
    EXPECT_TRUE(result);
    EXPECT_EQ(stored("eBay user"), "cedarflats_parts");
    EXPECT_EQ(stored("Template"), "");
}

TEST_F(setup_flow, RefusedConsentEndsSetupWithTheError)
{
    standin.server().put("oauth.deny", "1");
    start();
    const std::string redirect = consent_redirect();
    EXPECT_THAT(redirect, HasSubstr("error=access_denied&error_description="));
    // Nothing is sent to the browser.
    EXPECT_EQ(raw_get(options.port, redirect), "");
    bool result = true;
    ASSERT_TRUE(finished(result));
    EXPECT_FALSE(result);
    // The message hook receives the caption, then the text; "Message" is the caption setup used.
    EXPECT_THAT(shown(), ::testing::ElementsAre("Message: Failed to authorize: access_denied"));
    EXPECT_EQ(stored("eBay Access Token"), "");
}

TEST_F(setup_flow, RedirectsWithoutThisRunsStateAreRefused)
{
    start();
    const std::string redirect = consent_redirect();
    // The genuine state and code are taken from the real redirect to build forgeries: no state, a
    // wrong state, the state with one extra character, and error replies with a wrong or missing
    // state.
    const std::string state = parse_query(redirect)["state"].utf8_string();
    const std::string code = redirect.substr(redirect.find("code="), redirect.find('&') - redirect.find("code="));
    for (const std::string& forged : std::vector<std::string>{"/?" + code, "/?" + code + "&state=0123", "/?state=" + state + "x&" + code,
                                      "/?state=1&error=access_denied", "/?error=access_denied"}) {
        const raw_reply reply = browse(options.port, forged);
        EXPECT_EQ(reply.status_line, "HTTP/1.0 400 Bad Request") << forged;
    }
    // None of the forgeries may reach the code exchange.
    EXPECT_TRUE(standin.server().received("/identity/v1/oauth2/token").empty());
    // Setup must still be waiting, neither finished nor failed by a forged request.
    EXPECT_EQ(running.wait_for(100ms), std::future_status::timeout);

    // The server kept listening: the real redirect still works.
    write_registry_string("10001", "My Postal Code");
    EXPECT_EQ(browse(options.port, redirect).status, 200);
    bool result = false;
    ASSERT_TRUE(finished(result));
    EXPECT_TRUE(result);
    EXPECT_TRUE(shown().empty());
}

TEST_F(setup_flow, ProfileAndPickNeedASignInAndItsNonce)
{
    start();
    const std::string redirect = consent_redirect();
    // Before the code exchange neither the profile nor a pick is taken.
    EXPECT_EQ(browse(options.port, "/?x=7&y=200").status, 403);
    EXPECT_EQ(browse(options.port, "/?name=n&zip=12345&paypal=p").status, 403);
    EXPECT_EQ(running.wait_for(100ms), std::future_status::timeout);
    EXPECT_EQ(stored("My Postal Code"), "");

    const std::string base = base_of(browse(options.port, redirect).body);
    ASSERT_FALSE(base.empty());
    // After it, only on this run's nonce path.
    EXPECT_EQ(browse(options.port, "/?x=7&y=200").status, 403);
    std::string wrong = base;
    // base starts with '/', so index 1 is the first nonce character; changing it makes a path that
    // differs from this run's nonce by one letter.
    wrong[1] = wrong[1] == 'a' ? 'b' : 'a';
    // Its reply is not checked, only that setup ignores it and keeps running.
    browse(options.port, wrong + "?x=7&y=200");
    EXPECT_EQ(running.wait_for(100ms), std::future_status::timeout);

    // The pick completes setup even without the profile step.
    EXPECT_EQ(browse(options.port, base + "?x=7&y=200").body,
              "Welcome to Partwright! The software will be opening shortly.");
    bool result = false;
    ASSERT_TRUE(finished(result));
    EXPECT_TRUE(result);
    EXPECT_THAT(stored("Template"), StartsWith("<p>template 0</p>"));
    EXPECT_EQ(stored("My Postal Code"), "");
}

TEST_F(setup_flow, PicturesAndUnknownPaths)
{
    start();
    consent_redirect();   // the server listens once the consent page is open
    // setupimages ends at the entry whose path is empty; each entry names the path the browser
    // asks for and the PNG resource served for it.
    for (const setupimage* e = setupimages; *e->path; ++e) {
        const raw_reply r = browse(options.port, e->path);
        EXPECT_EQ(r.header("Content-Type"), "image/png") << e->path;
        EXPECT_FALSE(r.body.empty()) << e->path;
        EXPECT_EQ(r.body, load_resource("PNG", e->png)) << e->path;
    }
    // The favicon gets an empty PNG reply rather than an error, matched byte for byte.
    EXPECT_EQ(raw_get(options.port, "/favicon.ico"),
              "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: 0\r\n\r\n");
    // Paths are matched case-sensitively, so the upper-case name gets an empty body.
    EXPECT_EQ(browse(options.port, "/LOGO.png").body, "");
    // Serving pictures must not end setup.
    EXPECT_EQ(running.wait_for(50ms), std::future_status::timeout);
}

TEST_F(setup_flow, ASecondCodeAfterASignInServesTheProfileAgain)
{
    start();
    const std::string redirect = consent_redirect();
    const raw_reply profile = browse(options.port, redirect);
    ASSERT_THAT(profile.body, HasSubstr("placeholder=\"PayPal email\""));
    // The browser comes back with the used code (reload, Back): the good
    // sign-in holds, the code is not exchanged again and setup goes on.
    const raw_reply again = browse(options.port, redirect);
    EXPECT_EQ(again.status, 200);
    EXPECT_THAT(again.body, HasSubstr("placeholder=\"PayPal email\""));
    EXPECT_EQ(base_of(again.body), base_of(profile.body));
    EXPECT_EQ(standin.server().received("/identity/v1/oauth2/token").size(), 1u);
    EXPECT_NE(running.wait_for(200ms), std::future_status::ready);

    const std::string base = base_of(profile.body);
    browse(options.port, base + "?name=A&number=1&paypal=p&zip=97230");
    browse(options.port, base + "?x=7&y=200");
    bool result = false;
    ASSERT_TRUE(finished(result));
    EXPECT_TRUE(result);
    EXPECT_EQ(stored("eBay user"), "cedarflats_parts");
}

TEST_F(setup_flow, FailedCodeExchangeReachesTheCaller)
{
    standin.server().script("POST", "/identity/v1/oauth2/token",
                            {400, R"({"error":"invalid_grant","error_description":"code expired"})",
                             "application/json", {}, -1});
    start();
    // The browser gets no reply: the failure goes to the caller instead of a page.
    EXPECT_EQ(raw_get(options.port, consent_redirect()), "");
    ASSERT_EQ(running.wait_for(testing_support::fault_deadline), std::future_status::ready);
    try {
        running.get();
        ADD_FAILURE() << "setup went on";
    } catch (const std::runtime_error& e) {
        // The error is built from a fixed first line, the OAuth error code and its description,
        // one per line.
        EXPECT_STREQ(e.what(), "Failed to login:\ninvalid_grant\ncode expired");
    }
    EXPECT_EQ(stored("eBay Access Token"), "");
    // A failed exchange also leaves no category tree behind.
    EXPECT_TRUE(load_category_tree().empty());
}

TEST_F(setup_flow, CancelledWaitEndsSetupQuietly)
{
    // Setup runs on the test thread here, so messages is filled without the mutex.
    first_run_hooks hooks;
    hooks.message = [this](const std::string& text, const std::string& caption) {
        messages.push_back(caption + ": " + text);
    };
    hooks.open_consent = [] {};   // no browser came up
    // Cancelling the server in place of waiting for the browser makes setup return false without a
    // message.
    hooks.wait_for_browser = [](setup_server& server) { server.cancel(); };
    EXPECT_FALSE(run_first_run_setup(hooks, options));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(stored("eBay Access Token"), "");
}

TEST_F(setup_flow, TakenPortEndsStartUp)
{
    platform::local_server_options o;
    o.port = options.port;
    // Another server holds the port, so setup cannot bind its own.
    platform::local_server other(o);
    ASSERT_TRUE(other.bind());
    bool opened = false;
    first_run_hooks hooks;
    hooks.message = [this](const std::string& text, const std::string& caption) {
        messages.push_back(caption + ": " + text);
    };
    hooks.open_consent = [&] { opened = true; };
    EXPECT_FALSE(run_first_run_setup(hooks, options));
    // The port is bound before the consent page would be opened, so a busy port never sends the
    // user to eBay.
    EXPECT_FALSE(opened);
    EXPECT_THAT(messages, ::testing::ElementsAre("Message: Partwright already running."));
}

TEST(SetupStore, ReferenceDataFirstTokensLast)
{
    testing_support::temp_home home;
    set_clock_for_tests([] { return fixed_now; });
    testing_support::loopback_server ebay;
    std::mutex mutex;
    // Every handler below calls snapshot, so seen lists the requests in arrival order, each with
    // the data already stored at that moment.
    std::vector<std::string> seen;   // what was stored when each request arrived
    auto snapshot = [&](const std::string& request) {
        std::string s = request + ":";
        // The category tree is a file, the rest are settings, so each is checked in its own way.
        if (std::filesystem::exists(category_tree_path()))
            s += " tree";
        for (const char* name : {"Conditions", "eBay Details", "Store", "eBay Access Token", "eBay Refresh Token",
                                 "eBay user"})
            if (!read_registry_string(name).empty())
                s += std::string(" ") + name;
        std::lock_guard lock(mutex);
        seen.push_back(s);
    };
    bool tree_fails = true;
    bool conditions_fail = true;
    ebay.http().Get("/commerce/taxonomy/v1/category_tree/100/get_category_subtree",
                    [&](const httplib::Request&, httplib::Response& res) {
                        snapshot("tree");
                        // The 500 comes with a valid-looking body, so only the status can make the
                        // tree fail.
                        if (tree_fails)
                            res.status = 500;
                        res.set_content(R"({"categoryTreeId":"100","categorySubtreeNode":{}})", "application/json");
                    });
    ebay.http().Get("/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies",
                    [&](const httplib::Request& req, httplib::Response& res) {
                        snapshot("conditions " + req.get_param_value("filter"));
                        if (conditions_fail) {
                            res.status = 400;
                            res.set_content(R"({"errors":[{"errorId":2,"message":"Internal error"}]})",
                                            "application/json");
                            return;
                        }
                        res.set_content(R"({"itemConditionPolicies":[]})", "application/json");
                    });
    // Every SOAP call succeeds with a reply named after its call-name header, e.g. GetStore gets
    // <GetStoreResponse>.
    ebay.http().Post("/ws/api.dll", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string call = req.get_header_value("X-EBAY-API-CALL-NAME");
        snapshot(call);
        res.set_content("<" + call + "Response><Ack>Success</Ack></" + call + "Response>", "text/xml");
    });
    ebay.start();
    write_registry_string(wxString::FromUTF8(ebay.base_url()), "eBay URL");

    // The tokens and user come ready made, so store_setup_data is tested without the sign-in.
    ebay::logininfo login;
    login.access_token = "access-1";
    login.refresh_token = "refresh-1";
    login.username = "seller_1";
    login.expires_in = 7200;
    login.refresh_token_expires_in = 47304000;

    // The category tree fails first: nothing at all is stored, so setup runs again next time.
    EXPECT_THROW(store_setup_data(login), std::runtime_error);
    EXPECT_EQ(read_registry_string("eBay Access Token"), "");
    EXPECT_EQ(read_registry_string("Conditions"), "");

    // An error reply for the conditions is reported, never stored as "Conditions".
    tree_fails = false;
    try {
        store_setup_data(login);
        ADD_FAILURE() << "the error reply was stored";
    } catch (const std::runtime_error& e) {
        // The message in eBay's error body becomes the exception text.
        EXPECT_STREQ(e.what(), "Internal error");
    }
    EXPECT_EQ(read_registry_string("Conditions"), "");
    EXPECT_EQ(read_registry_string("eBay Access Token"), "");

    conditions_fail = false;
    // The second attempt wrote the tree before the conditions failed; removing it lets the first
    // snapshot show an empty store.
    std::filesystem::remove(category_tree_path());
    seen.clear();
    store_setup_data(login);
    // Each step sees only what came before it, and the tokens and user appear in none, so they are
    // stored only after the last request.
    EXPECT_THAT(seen, ::testing::ElementsAre("tree:", "conditions categoryIds:{6755}: tree",
                                             "GeteBayDetails: tree Conditions",
                                             "GetStore: tree Conditions eBay Details"));
    EXPECT_EQ(testing_support::read_file(category_tree_path()), R"({"categoryTreeId":"100","categorySubtreeNode":{}})");
    EXPECT_EQ(read_registry_string("Conditions"), R"({"itemConditionPolicies":[]})");
    EXPECT_EQ(read_registry_string("eBay Details"), "<GeteBayDetailsResponse><Ack>Success</Ack></GeteBayDetailsResponse>");
    EXPECT_EQ(read_registry_string("Store"), "<GetStoreResponse><Ack>Success</Ack></GetStoreResponse>");
    EXPECT_EQ(read_registry_string("eBay Access Token"), "access-1");
    EXPECT_EQ(read_registry_string("eBay Refresh Token"), "refresh-1");
    EXPECT_EQ(read_registry_dword("eBay Access Token Expires At", 0), fixed_now + 7200);
    EXPECT_EQ(read_registry_dword("eBay Refresh Token Expires At", 0), fixed_now + 47304000);
    EXPECT_EQ(read_registry_string("eBay user"), "seller_1");
    set_clock_for_tests(nullptr);
}
