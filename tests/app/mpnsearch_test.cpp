// The MPN lookup: its path, its reply and the request against the stand-in.
#include "app/mpnsearch.h"

#include "core/settings.h"
#include "platform/httprequest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

// Letters, digits, "-", "_", "." and "~" pass through, and every other byte becomes uppercase %XX.
// Non-ASCII text is encoded byte by byte from its UTF-8. A number made only of dots is encoded
// whole, so it never becomes "." or ".." in the path.
TEST(MpnSearch, PathKeepsOrdinaryPartNumbersAndEncodesTheRest)
{
    const std::pair<const char*, const char*> cases[] = {
        {"16100-MEN-A71", "/mpn2part/16100-MEN-A71/"},
        {"2C0-2580U-10-00", "/mpn2part/2C0-2580U-10-00/"},
        {"abc_1.2~3", "/mpn2part/abc_1.2~3/"},
        {"12 34", "/mpn2part/12%2034/"},
        {"a/b", "/mpn2part/a%2Fb/"},
        {"a?b#c", "/mpn2part/a%3Fb%23c/"},
        {"50%", "/mpn2part/50%25/"},
        {"..", "/mpn2part/%2E%2E/"},
        {".", "/mpn2part/%2E/"},
        {"../admin", "/mpn2part/..%2Fadmin/"},
        {"\xc3\xa9", "/mpn2part/%C3%A9/"},
    };
    for (const auto& [mpn, path] : cases)
        EXPECT_EQ(mpn_lookup_path(wxString::FromUTF8(mpn)), path) << mpn;
}

TEST(MpnSearch, ReplyVehicleIsTheLastNonEmptyOne)
{
    struct row {
        const char* reply;
        const char* vehicle;
    };
    // The last non-empty "vehicle" string wins. A record without the key, or with an empty value,
    // keeps the earlier answer. An empty array or null gives an empty string.
    const row rows[] = {
        {R"([{"part": "Carburetor", "vehicle": "Dirtbike"}])", "Dirtbike"},
        {R"([{"vehicle": "ATV"}, {"vehicle": "UTV"}])", "UTV"},            // the later one wins
        {R"([{"vehicle": "ATV"}, {"vehicle": ""}])", "ATV"},               // an empty one does not
        {R"([{"vehicle": "ATV"}, {"part": "Carburetor"}])", "ATV"},        // nor a record without one
        {"[]", ""},
        {"null", ""},                                                       // an empty reply
    };
    for (const auto& r : rows)
        EXPECT_EQ(mpn_reply_vehicle(json::parse(r.reply)), r.vehicle) << r.reply;

    // A non-string vehicle or a non-object record throws the JSON type error. A top-level object
    // instead of an array throws runtime_error.
    EXPECT_THROW(mpn_reply_vehicle(json::parse(R"([{"vehicle": 5}])")), json::type_error);
    EXPECT_THROW(mpn_reply_vehicle(json::parse(R"(["ATV"])")), json::type_error);
    EXPECT_THROW(mpn_reply_vehicle(json::parse(R"({"vehicle": "ATV"})")), std::runtime_error);
}

TEST(MpnSearch, FetchAsksTheServerWithTheEncodedNumber)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    // Sets the "Server URL" setting to the fixture's server, so the lookups go there.
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");

    const json found = fetch_mpn_part("45100-MEE-013");
    ASSERT_TRUE(found.is_array());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]["part"], "Front Brake Caliper");
    EXPECT_EQ(mpn_reply_vehicle(found), "Sportbike");

    // A number the server does not know comes back as an empty array.
    EXPECT_EQ(fetch_mpn_part("NO-SUCH-PART"), json::array());

    // At least two requests arrived. The first is the caliper lookup: a GET with the encoded path
    // and a non-empty version header.
    const auto sent = standin.server().received();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/mpn2part/45100-MEE-013/");
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_FALSE(sent[0].header("X-Partwright-Version").empty());

    // Clearing first makes the next lookup the only request received, so its target sits at index
    // 0.
    standin.server().clear_received();
    fetch_mpn_part("a/b c");
    ASSERT_EQ(standin.server().received().size(), 1u);
    EXPECT_EQ(standin.server().received()[0].target, "/mpn2part/a%2Fb%20c/");

    // An empty body is no record; a web page is no answer.
    standin::scripted_reply empty;
    empty.body = "";
    standin.server().script("GET", "/mpn2part/EMPTY/", empty);
    EXPECT_TRUE(fetch_mpn_part("EMPTY").is_null());
    standin::scripted_reply html;
    html.body = "<html>oops</html>";
    standin.server().script("GET", "/mpn2part/BAD/", html);
    EXPECT_THROW(fetch_mpn_part("BAD"), platform::reply_error);
}
