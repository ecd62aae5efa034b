// The maker's part-number suggestions: the request and the replies the page
// can use.
#include "app/makersuggestions.h"

#include "core/settings.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

struct suggestion_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    suggestion_env() { write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL"); }
};

}

TEST(MakerSuggestions, QueryValuesAreEncoded)
{
    EXPECT_EQ(suggestion_path("Honda", "CBR600RR", 2004, "Front Brake Caliper"),
              "/partwright-suggested/?make=Honda&model=CBR600RR&year=2004&part=Front%20Brake%20Caliper");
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
    EXPECT_FALSE(got[1].contains("retail_price"));   // null in the reply
    EXPECT_TRUE(fetch_suggestions("Honda", "CBR600RR", 2002, "Front Brake Caliper").empty());
}

TEST(MakerSuggestions, FailuresCountAsNone)
{
    suggestion_env env;
    struct {
        int status;
        const char* body;
    } rows[] = {
        {500, R"([{"number":"1","name":"A"}])"},
        {404, "not found"},
        {200, "<html>"},
        {200, R"({"number":"1","name":"A"})"},
        {200, ""},
    };
    for (const auto& r : rows) {
        env.standin.server().script("GET", "/partwright-suggested/", {r.status, r.body, "application/json", {}, 1});
        EXPECT_TRUE(fetch_suggestions("Honda", "CBR600RR", 2004, "Front Brake Caliper").empty()) << r.body;
    }
    // No server at all.
    write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()), "Server URL");
    EXPECT_TRUE(fetch_suggestions("Honda", "CBR600RR", 2004, "Front Brake Caliper").empty());
}
