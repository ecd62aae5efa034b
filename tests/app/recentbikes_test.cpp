// The tracker's "/recent.json" reply read into the donor-vehicle records, and
// the list of hidden bike names.
#include "app/recentbikes.h"
#include "core/money.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// Builds one complete reply entry for the given name, with every field the reader takes; each test
// then erases or overwrites a single field to probe one rule.
json record(const char* name)
{
    return {{"bike_name", name},       {"make", "Honda"},     {"model", "CBR600RR"},   {"submodel", ""},
            {"first_year", 2003},      {"last_year", 2006},   {"year", 2005},          {"purchase_price", 1800},
            {"title_mileage", 21450},  {"speedo_mileage", 21455}, {"video_url", "https://v.example/1"}};
}

// Converts UTF-8 literals into the set type that apply_recent_reply returns, so an expected set
// compares to the result directly.
std::set<wxString> bike_names(std::initializer_list<const char*> list)
{
    std::set<wxString> out;
    for (const char* n : list)
        out.insert(wxString::FromUTF8(n));
    return out;
}

}

TEST(RecentBikes, AGoodRecordFillsItsEntry)
{
    std::map<std::string, recentbike> records;
    // The entry is stored under its bike_name. Make, model, submodel and the two years go into one
    // range of the vehicle, and the other fields are copied one for one.
    const auto shown = apply_recent_reply(json::array({record("Blue CBR")}), {}, records);
    EXPECT_EQ(shown, bike_names({"Blue CBR"}));
    ASSERT_EQ(records.count("Blue CBR"), 1u);
    const recentbike& bike = records["Blue CBR"];
    EXPECT_EQ(bike.vehicle.make, "Honda");
    ASSERT_EQ(bike.vehicle.ranges.size(), 1u);
    EXPECT_EQ(bike.vehicle.ranges[0].name, "CBR600RR");
    EXPECT_EQ(bike.vehicle.ranges[0].submodel, "");
    EXPECT_EQ(bike.vehicle.ranges[0].firstyear, 2003);
    EXPECT_EQ(bike.vehicle.ranges[0].lastyear, 2006);
    EXPECT_EQ(bike.year, 2005u);
    EXPECT_EQ(bike.purchase_price, 1800_usd);
    EXPECT_EQ(bike.title_mileage, 21450u);
    EXPECT_EQ(bike.speedo_mileage, 21455u);
    EXPECT_EQ(bike.video_url, "https://v.example/1");
}

TEST(RecentBikes, ReplyTable)
{
    // Each row gives a reply and the names that should come back. Every row runs against a fresh
    // map and the same hidden list.
    struct row {
        const char* what;
        json reply;
        std::set<wxString> shown;
    };
    json no_make = record("No make");
    no_make.erase("make");
    // The name key is removed outright, so the entry has no bike_name at all, not an empty one.
    json no_name = record("");
    no_name.erase("bike_name");
    json no_year = record("No year");
    no_year.erase("year");
    json no_video = record("No video");
    no_video.erase("video_url");
    // Each bad entry is skipped without a throw, and the entry after it is still read. Hiding
    // matches case exactly: "Hidden bike" is dropped and "hidden bike" is kept.
    const row rows[] = {
        {"empty", json::array(), {}},
        {"missing make", json::array({no_make, record("Kept")}), bike_names({"Kept"})},
        {"missing name", json::array({no_name, record("Kept")}), bike_names({"Kept"})},
        {"missing number", json::array({no_year, record("Kept")}), bike_names({"Kept"})},
        {"not an object", json::array({"text", 5, nullptr, record("Kept")}), bike_names({"Kept"})},
        {"video optional", json::array({no_video}), bike_names({"No video"})},
        {"hidden", json::array({record("Hidden bike"), record("hidden bike")}), bike_names({"hidden bike"})},
    };
    for (const auto& r : rows) {
        std::map<std::string, recentbike> records;
        wxArrayString hidden;
        hidden.Add("Hidden bike");
        EXPECT_EQ(apply_recent_reply(r.reply, hidden, records), r.shown) << r.what;
        // The map grows only by the names shown, so skipped and hidden entries are not stored
        // either.
        EXPECT_EQ(records.size(), r.shown.size()) << r.what;
    }
}

TEST(RecentBikes, NumbersAndMalformedFields)
{
    std::map<std::string, recentbike> records;
    json r = record("Odd numbers");
    r["purchase_price"] = 1799.99;   // the price keeps its cents
    r["title_mileage"] = true;       // true is 1
    r["speedo_mileage"] = false;
    apply_recent_reply(json::array({r}), {}, records);
    EXPECT_EQ(records["Odd numbers"].purchase_price, 1799.99_usd);
    EXPECT_EQ(records["Odd numbers"].title_mileage, 1u);
    EXPECT_EQ(records["Odd numbers"].speedo_mileage, 0u);

    json wrong = record("Wrong kind");
    // A field of the wrong JSON kind ends the whole call with nlohmann's type_error. An entry that
    // merely lacks a field is skipped instead.
    wrong["year"] = "2005";
    try {
        apply_recent_reply(json::array({wrong}), {}, records);
        FAIL() << "no type error";
    } catch (const json::type_error& e) {
        EXPECT_NE(std::string(e.what()).find("type must be number, but is string"), std::string::npos) << e.what();
    }
    // The throw leaves no entry behind for that name.
    EXPECT_EQ(records.count("Wrong kind"), 0u);
    // A reply that is not an array, whether an object or null, throws runtime_error rather than
    // reading as empty.
    EXPECT_THROW(apply_recent_reply(json::object(), {}, records), std::runtime_error);
    EXPECT_THROW(apply_recent_reply(json(nullptr), {}, records), std::runtime_error);
}

// The purchase price is an amount: a stored whole-dollar value reads as it
// always did, one with cents keeps them, a longer fraction is read to the
// nearest cent.
TEST(RecentBikes, APurchasePriceKeepsItsCents)
{
    // A price is rounded to the nearest cent, so 12.346 reads as 12.35. The largest 32-bit dollar
    // value, 4294967295, becomes 429496729500 cents.
    const struct {
        json stored;
        money read;
    } cases[] = {
        {json(1800), 1800_usd}, {json(0), money()},        {json(1750.25), 1750.25_usd},
        {json(0.5), 0.50_usd},  {json(12.346), 12.35_usd}, {json(4294967295u), money::from_cents(429496729500)},
    };
    for (const auto& c : cases) {
        std::map<std::string, recentbike> records;
        json r = record("Priced");
        r["purchase_price"] = c.stored;
        apply_recent_reply(json::array({r}), {}, records);
        EXPECT_EQ(records["Priced"].purchase_price, c.read) << c.stored;
    }
}

TEST(RecentBikes, YearsOutsideTheModelYearsAreRefused)
{
    for (const char* field : {"first_year", "last_year", "year"}) {
        // Each of the three year fields rejects the 32-bit maximum, 2^32, -1, 1850 and 2101. Each
        // of these throws and stores nothing.
        for (json value : {json(2147483647), json(4294967296LL), json(1850), json(2101), json(-1)}) {
            std::map<std::string, recentbike> records;
            json r = record("Bad year");
            r[field] = value;
            EXPECT_THROW(apply_recent_reply(json::array({r}), {}, records), std::runtime_error) << field << value;
            EXPECT_EQ(records.count("Bad year"), 0u);
        }
    }
    std::map<std::string, recentbike> records;
    json unset = record("Unset");
    // Zero in first_year and last_year is accepted, even though 1850 is refused.
    unset["first_year"] = 0;
    unset["last_year"] = 0;
    EXPECT_NO_THROW(apply_recent_reply(json::array({unset}), {}, records));
}

TEST(RecentBikes, FractionsBeyondWhatTheFieldHoldsAreRefused)
{
    // A double outside a field's range throws, and the message names that field. A negative price
    // such as -0.5, and 4294967296.0 dollars, are both refused.
    const struct {
        const char* field;
        double value;
    } cases[] = {
        {"speedo_mileage", 1.2e76}, {"purchase_price", 4294967296.0}, {"purchase_price", -0.5}, {"title_mileage", -1.0},
        {"year", 1e30},             {"first_year", -1e19},
    };
    for (const auto& c : cases) {
        std::map<std::string, recentbike> records;
        json r = record("Far off");
        r[c.field] = c.value;
        try {
            apply_recent_reply(json::array({r}), {}, records);
            FAIL() << c.field << " " << c.value << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.field)) << c.value;
        }
        EXPECT_EQ(records.count("Far off"), 0u) << c.field;
    }
    std::map<std::string, recentbike> records;
    json edge = record("Edge");
    // The fraction is dropped rather than rounded. Rounding would give 4294967296, which no longer
    // fits, so the value stays 4294967295.
    edge["speedo_mileage"] = 4294967295.9;   // its whole part still fits
    apply_recent_reply(json::array({edge}), {}, records);
    EXPECT_EQ(records["Edge"].speedo_mileage, 4294967295u);
}

TEST(RecentBikes, LaterRecordsOverwriteAndAMissingVideoKeepsTheOldOne)
{
    std::map<std::string, recentbike> records;
    json first = record("Twin");
    json second = record("Twin");
    second["year"] = 2006;
    second.erase("video_url");
    // When one reply holds two entries with the same name, the later entry's year wins. Its
    // missing video_url leaves the earlier address in place, and the shown set holds the name
    // once.
    EXPECT_EQ(apply_recent_reply(json::array({first, second}), {}, records), bike_names({"Twin"}));
    EXPECT_EQ(records["Twin"].year, 2006u);
    EXPECT_EQ(records["Twin"].video_url, "https://v.example/1");

    // A later load without the address keeps it, too; null counts as absent.
    second["video_url"] = nullptr;
    // The map carries over between calls, so a later reply with a null address also keeps the
    // stored one.
    apply_recent_reply(json::array({second}), {}, records);
    EXPECT_EQ(records["Twin"].video_url, "https://v.example/1");
    EXPECT_EQ(records.size(), 1u);
}

TEST(RecentBikes, IgnoreListSortedUniqueAndEscaped)
{
    // An empty setting splits to an empty list.
    EXPECT_TRUE(split_ignore_list("").IsEmpty());
    wxString setting = add_ignored_name("", "Blue CBR");
    EXPECT_EQ(setting, "Blue CBR");
    setting = add_ignored_name(setting, "Apex");
    setting = add_ignored_name(setting, "Blue CBR");
    setting = add_ignored_name(setting, "apex");
    // Names are joined by line feeds and kept in byte order, where capitals sort before lowercase.
    // An exact repeat is dropped, but a name differing only in case is added.
    EXPECT_EQ(setting, "Apex\nBlue CBR\napex");

    // Line feeds and backslashes inside names survive the round trip.
    setting = add_ignored_name(setting, "Two\nlines \\ slash");
    // The escaped name sorts at index 2, because 'T' comes before 'a'. Splitting unescapes it back
    // to its line feed and backslash.
    const wxArrayString back = split_ignore_list(setting);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[2], "Two\nlines \\ slash");
    EXPECT_EQ(back[3], "apex");
}
