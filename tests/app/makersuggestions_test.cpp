// The maker's part-number suggestions: the request and the replies the page
// can use.
#include "app/makersuggestions.h"

#include "core/settings.h"
#include "platform/httprequest.h"
#include "platform/outages.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct suggestion_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    suggestion_env() { write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL"); }
};

}

TEST(MakerSuggestions, QueryValuesAreEncoded)
{
    // Each value is percent-encoded on its own: the spaces of "Front Brake Caliper" become %20,
    // and the year is written as a plain number.
    EXPECT_EQ(suggestion_path("Honda", "CBR600RR", 2004, "Front Brake Caliper"),
              "/partwright-suggested/?make=Honda&model=CBR600RR&year=2004&part=Front%20Brake%20Caliper");
    // Escapes are lower-case hex; &, =, #, / and ? are all escaped, a year of 0 is still sent, and
    // "é" goes out as its two UTF-8 bytes, %c3%a9.
    EXPECT_EQ(suggestion_path("H&M", "A=B#1/2?x", 0, wxString::FromUTF8("Caf\xc3\xa9")),
              "/partwright-suggested/?make=H%26M&model=A%3dB%231%2f2%3fx&year=0&part=Caf%c3%a9");

    suggestion_env env;
    fetch_suggestions("Harley-Davidson", "Sportster 1200", 2005, "Tank & Seat");
    const auto got = env.standin.server().received("/partwright-suggested/");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].target,
              "/partwright-suggested/?make=Harley%2dDavidson&model=Sportster%201200&year=2005&part=Tank%20%26%20Seat");
    EXPECT_EQ(got[0].params.at("part"), "Tank & Seat");
}

TEST(MakerSuggestions, DemoSuggestions)
{
    suggestion_env env;
    const nlohmann::json got = fetch_suggestions("Honda", "CBR600RR", 2004, "Front Brake Caliper");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].at("number"), "45150-MEE-023");
    EXPECT_EQ(got[0].at("retail_price"), "289.99");
    // The second suggestion has no retail_price key at all, not a null one.
    EXPECT_FALSE(got[1].contains("retail_price"));   // null in the reply
    // No suggestions for 2002 comes back as an empty reply, not as an error.
    EXPECT_TRUE(fetch_suggestions("Honda", "CBR600RR", 2002, "Front Brake Caliper").empty());
}

TEST(MakerSuggestions, AFailureIsToldInTheSellersWordsNeverReadAsNone)
{
    suggestion_env env;
    platform::forget_outages();
    struct {
        int status;
        const char* body;
        bool outage;
    } rows[] = {
        {500, R"([{"number":"1","name":"A"}])", true},
        {404, "not found", false},
        {200, "<html>", false},
        {200, R"({"number":"1","name":"A"})", false},
        {200, "", false},
    };
    // Only the 500 counts as an outage, even though its body is a usable list; a 404, HTML, a lone
    // object and an empty body each raise reply_error with the seller's wording, and returning
    // normally fails the row.
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.status) + " " + r.body);
        env.standin.server().script("GET", "/partwright-suggested/", {r.status, r.body, "application/json", {}, 1});
        try {
            fetch_suggestions("Honda", "CBR600RR", 2004, "Front Brake Caliper");
            ADD_FAILURE() << "a failure was read as no suggestions";
        } catch (const platform::unreachable_error&) {
            EXPECT_TRUE(r.outage);
        } catch (const platform::reply_error& e) {
            EXPECT_FALSE(r.outage);
            EXPECT_NE(std::string(e.what()).find("the part numbers it suggests were not loaded"), std::string::npos)
                << e.what();
        }
        // Each row starts with no outage remembered, so the 500 row cannot change how later rows
        // are read.
        platform::forget_outages();
    }
    // No server at all: the outage.
    write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()), "Server URL");
    // Nothing listens on the unused port, so the request cannot connect and is reported as an
    // outage.
    EXPECT_THROW(fetch_suggestions("Honda", "CBR600RR", 2004, "Front Brake Caliper"), platform::unreachable_error);
    platform::forget_outages();
}
