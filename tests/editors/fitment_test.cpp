/*
 * Tests part-number fitment lookups against a scripted HTTP server. It covers which request a set
 * of numbers sends, that answers are cached per set, that failures are reported and never cached,
 * and how rows read from the JSON reply are sorted and deduplicated. lookup_env points the "Server
 * URL" setting at the fixture's server, clears the fitment cache on entry and exit, and records
 * notices. answer scripts every GET of /lookup-mpn/, and asked lists the targets the server
 * received there.
 */
#include "editors/fitment.h"
#include "core/settings.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

struct lookup_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;
    lookup_env()
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        // Cleared so a set cached by an earlier test cannot answer without a request.
        reset_fitment_for_tests();
    }
    ~lookup_env() { reset_fitment_for_tests(); }

    void answer(int status, const std::string& body)
    {
        // One scripted reply serves every later GET of the path until it is scripted again.
        standin.server().script("GET", "/lookup-mpn/", {status, body, "application/json"});
    }
    std::vector<std::string> asked() const
    {
        std::vector<std::string> out;
        // The cast lets the const asked reach server() on the fixture.
        for (const auto& r : const_cast<lookup_env*>(this)->standin.server().received("/lookup-mpn/"))
            out.push_back(r.target);
        return out;
    }
};

// Two rows of one vehicle that differ only in year, so a good reply always yields two fitment
// rows.
const char* const two_rows = R"([{"make":"Honda","model":"CBR600RR","submodel":"","year":2005,"type":"Motorcycle"},
                                  {"make":"Honda","model":"CBR600RR","submodel":"","year":2004,"type":"Motorcycle"}])";

}

TEST(FitmentLookup, AsksOncePerSetWithEncodedNumbersInSetOrder)
{
    lookup_env env;
    env.answer(200, two_rows);
    // An empty set sends no request and returns nothing.
    EXPECT_TRUE(lookup_fitment({}).empty());
    EXPECT_TRUE(env.asked().empty());

    const std::set<wxString> numbers = {"B", "A/1 x"};
    EXPECT_EQ(lookup_fitment(numbers).size(), 2u);
    EXPECT_EQ(lookup_fitment(numbers).size(), 2u);   // kept
    // Caching is per whole set, so {"B"} is not answered by the cached {"A/1 x", "B"} and sends
    // its own request.
    EXPECT_EQ(lookup_fitment({"B"}).size(), 2u);       // an overlapping set asks for itself
    // Numbers go in the set's order ("A/1 x" sorts before "B") and are percent-encoded ('/' as
    // %2f, space as %20). The second lookup of the full set sent nothing.
    EXPECT_EQ(env.asked(), (std::vector<std::string>{"/lookup-mpn/?mpn=A%2f1%20x&mpn=B", "/lookup-mpn/?mpn=B"}));
    ASSERT_TRUE(cached_fitment(numbers));
    EXPECT_FALSE(cached_fitment({"C"}));
}

TEST(FitmentLookup, RefusalsAndBadRepliesKeepNothing)
{
    lookup_env env;
    env.answer(404, "not here");
    EXPECT_TRUE(lookup_fitment({"A"}).empty());
    // A 404 returns an empty result and raises one notice instead of throwing.
    EXPECT_EQ(env.notices.texts(), (std::vector<std::string>{"Failed to lookup MPN: the maker's server does not know what was asked for."}));

    // A reply that is not JSON, an element without a year, a year that is not
    // a number: each throws, and the next lookup of the set asks again.
    for (const char* bad : {"<html>", R"([{"make":"H","model":"M","submodel":"","type":"T"}])",
                            R"([{"make":"H","model":"M","submodel":"","year":"x","type":"T"}])",
                            R"([{"make":"H","model":"M","submodel":"","year":2000,"type":"T"}, 7])",
                            // years outside 1900..2100 (0 is "not set") and numbers that are no integer
                            R"([{"make":"H","model":"M","submodel":"","year":1899,"type":"T"}])",
                            R"([{"make":"H","model":"M","submodel":"","year":-1,"type":"T"}])",
                            R"([{"make":"H","model":"M","submodel":"","year":1e300,"type":"T"}])",
                            R"([{"make":"H","model":"M","submodel":"","year":18446744073709551615,"type":"T"}])"}) {
        // Each bad body throws and leaves nothing cached for {"A"}, so the next pass sends another
        // request.
        env.answer(200, bad);
        EXPECT_ANY_THROW(lookup_fitment({"A"})) << bad;
        EXPECT_FALSE(cached_fitment({"A"})) << bad;
    }
    env.answer(200, two_rows);
    EXPECT_EQ(lookup_fitment({"A"}).size(), 2u);
    // Ten requests: the 404, the eight bad bodies and the final good reply, since none of the
    // failures was kept.
    EXPECT_EQ(env.asked().size(), 10u);
}

TEST(FitmentLookup, RowsSortedOnceEachAndTypeKept)
{
    // The result is ordered by plain byte comparison over make, year and type, so "Z" sorts before
    // "a", and both before the two-byte UTF-8 make. The exact duplicate of the 2005 Motorcycle row
    // is dropped, while the row that differs only in type is kept.
    const auto rows = read_fitment_rows(nlohmann::json::parse(R"([
        {"make":"Yamaha","model":"R6","submodel":"","year":2007,"type":"Motorcycle"},
        {"make":"Honda","model":"CBR600RR","submodel":"","year":2005,"type":"Motorcycle"},
        {"make":"Honda","model":"CBR600RR","submodel":"","year":2004,"type":"Motorcycle"},
        {"make":"Honda","model":"CBR600RR","submodel":"","year":2005,"type":"Motorcycle"},
        {"make":"Honda","model":"CBR600RR","submodel":"","year":2005,"type":"Racing"},
        {"make":"a","model":"","submodel":"","year":2001,"type":""},
        {"make":"\u00c9","model":"","submodel":"","year":2001,"type":""},
        {"make":"Z","model":"","submodel":"","year":2001,"type":""}])"));
    std::vector<std::string> seen;
    for (const fitmentrow& r : rows)
        seen.push_back(r.make + " " + std::to_string(r.year) + " " + r.type);
    EXPECT_EQ(seen, (std::vector<std::string>{"Honda 2004 Motorcycle", "Honda 2005 Motorcycle", "Honda 2005 Racing",
                                              "Yamaha 2007 Motorcycle", "Z 2001 ", "a 2001 ", "\xc3\x89 2001 "}));
}

TEST(FitmentLookup, StandInAnswersTheVehiclesOfItsEntries)
{
    lookup_env env;
    // The test catalogue's caliper entries of the CBR600RR hold 45150-MEE-013.
    const auto rows = lookup_fitment({"45150-MEE-013"});
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.begin()->make, "Honda");
    EXPECT_EQ(rows.begin()->model, "CBR600RR");
    // An unknown number gives an empty result without throwing.
    EXPECT_TRUE(lookup_fitment({"no-such-number"}).empty());
}
