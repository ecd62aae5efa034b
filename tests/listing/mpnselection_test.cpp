// The MPN database entries of a part on a vehicle and year.
#include "listing/mpnselection.h"

#include "core/mpndatabase.h"
#include "core/settings.h"
#include "platform/outages.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

mpnentry numbered(const char* mpn)
{
    mpnentry e;
    mpnvariation v;
    v.mpn = mpn;
    e.variations.push_back(v);
    return e;
}

// The part names and one part's tree, as if downloaded.
struct seeded_database {
    seeded_database()
    {
        reset_mpn_for_tests();
        auto data = mpn_store().locked();
        data->parts = {"front brake caliper", "Carburetor"};
        data->loaded = {"front brake caliper", "carburetor"};
        mpnmakes& caliper = data->tree["front brake caliper"];
        caliper["honda"]["cbr600rr"]["--"][2004] = numbered("plain-2004");
        caliper["honda"]["cbr600rr"]["--"][2005] = numbered("plain-2005");
        caliper["honda"]["cbr600rr"]["abs"][2004] = numbered("abs-2004");
        caliper["honda"]["cbr600rr"]["abs"][2008] = numbered("abs-2008");
        caliper["honda"]["cbr1000rr"]["--"][2004] = numbered("big-2004");
        mpnmakes& carburetor = data->tree["carburetor"];
        carburetor["honda"]["crf450r"]["--"][2009] = numbered("carb-2009");
    }
    ~seeded_database() { reset_mpn_for_tests(); }
};

std::vector<std::string> numbers(const std::vector<mpnentry>& entries)
{
    std::vector<std::string> out;
    for (const mpnentry& e : entries)
        out.push_back(e.variations.at(0).mpn.utf8_string());
    return out;
}

model honda()
{
    model m;
    m.make = "Honda";
    return m;
}

}

TEST(MpnSelection, EntriesOfThePartVehicleAndYear)
{
    seeded_database db;
    const model m = honda();
    struct {
        const char* part;
        const char* line_name;
        const char* submodel;
        int year;
        std::vector<std::string> expected;
    } rows[] = {
        {"Front Brake Caliper", "CBR600RR", "ABS", 2004, {"abs-2004"}},
        {"Front Brake Caliper", "CBR600RR", "--", 2005, {"plain-2005"}},
        // A submodel without entries of its own: every submodel, in order.
        {"Front Brake Caliper", "CBR600RR", "", 2004, {"plain-2004", "abs-2004"}},
        {"Front Brake Caliper", "CBR600RR", "SE", 2008, {"abs-2008"}},
        // Only the year exactly.
        {"Front Brake Caliper", "CBR600RR", "ABS", 2006, {}},
        {"Front Brake Caliper", "CBR600RR", "ABS", 0, {}},
        // Other model or make: nothing.
        {"Front Brake Caliper", "CBR954RR", "--", 2004, {}},
        // The part's title compared lower-cased with the names of parts with data.
        {"FRONT BRAKE CALIPER", "cbr600rr", "--", 2004, {"plain-2004"}},
        {"Carburetor", "CRF450R", "", 2009, {"carb-2009"}},
        // A differently written name is another part.
        {"Brake Caliper, Front", "CBR600RR", "--", 2004, {}},
        {"Front Brake Calipers", "CBR600RR", "--", 2004, {}},
    };
    for (const auto& r : rows) {
        modelrange line;
        line.name = r.line_name;
        line.submodel = r.submodel;
        EXPECT_EQ(numbers(mpn_entries_for(r.part, m, &line, r.year)), r.expected)
            << r.part << " " << r.line_name << " " << r.submodel << " " << r.year;
    }
    // No model line chosen: nothing.
    EXPECT_TRUE(mpn_entries_for("Front Brake Caliper", m, nullptr, 2004).empty());
    // A different make.
    model other;
    other.make = "Yamaha";
    modelrange line;
    line.name = "CBR600RR";
    EXPECT_TRUE(mpn_entries_for("Front Brake Caliper", other, &line, 2004).empty());
}

TEST(MpnSelection, EntriesAreCopies)
{
    seeded_database db;
    modelrange line;
    line.name = "CBR600RR";
    line.submodel = "--";
    std::vector<mpnentry> entries = mpn_entries_for("Front Brake Caliper", honda(), &line, 2004);
    ASSERT_EQ(entries.size(), 1u);
    entries[0].variations[0].mpn = "changed";
    EXPECT_EQ(mpn_store().locked()->tree["front brake caliper"]["honda"]["cbr600rr"]["--"][2004].variations[0].mpn, "plain-2004");
}

TEST(MpnSelection, LoadsFromTheServerAndThrowsAFailedLoad)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    reset_mpn_for_tests();
    model m = honda();
    modelrange line;
    line.name = "CBR600RR";   // the demo's line without a submodel
    const auto entries = mpn_entries_for("Front Brake Caliper", m, &line, 2004);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].variations.size(), 2u);
    EXPECT_EQ(standin.server().received("/media/mpn/by-part/front brake caliper.json").size(), 1u);

    // The part names or the part's entries cannot be loaded: a failure for
    // the caller to tell, never "no entries", and nothing shown here but an
    // outage's own notice (a 500 is one).
    const struct {
        const char* path;
        standin::scripted_reply reply;
    } rows[] = {
        {"/mpn/parts.json", {200, "not json", "text/plain", {}, -1}},
        {"/mpn/parts.json", {500, "", "text/plain", {}, -1}},
        {"/media/mpn/by-part/front brake caliper.json", {200, "not json", "application/json", {}, -1}},
        {"/media/mpn/by-part/front brake caliper.json", {500, "", "text/plain", {}, -1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " " + std::to_string(r.reply.status));
        reset_mpn_for_tests();
        standin.server().clear_scripts();
        standin.server().script("GET", r.path, r.reply);
        EXPECT_THROW(mpn_entries_for("Front Brake Caliper", m, &line, 2004), std::exception);
    }
    for (const std::string& text : notices.texts())
        EXPECT_EQ(text.rfind("The maker's server at ", 0), 0u) << text;
    standin.server().clear_scripts();
    platform::forget_outages();
    reset_mpn_for_tests();
}
