/*
 * Checks the catalogue's JSON writers and readers for models, tags, specifics and users, both
 * against exact expected text and against the reading rules. Writer tests compare output byte for
 * byte, then feed it back through the matching reader and compare each member. Reader tests list
 * inputs that must throw: text that is not JSON, the wrong top-level shape, missing or mistyped
 * required members, nulls, unclosed arrays and years out of range. No test shares state; each
 * builds its input from sample_models() or from inline literals.
 */
#include "core/jsonescape.h"
#include "core/jsonread.h"
#include "core/modeljson.h"
#include "core/tagjson.h"
#include "core/users.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {

// Decodes the literal as UTF-8 so that the multi-byte sequences in these tests become single
// characters whatever the locale.
wxString u8(const char* s)
{
    return wxString::FromUTF8(s);
}

// The first model carries a quote, a backslash and a tab in its title, a multi-byte character in
// its category, and a second range whose name holds a newline and a 0x01 byte; the second model
// has every text empty and no ranges, which covers the writer's empty-array and default-flag
// output.
std::vector<model> sample_models()
{
    model a;
    a.make = "Honda";
    a.title = u8("Hon\"da \\ CBR\t");
    a.store_category = u8("Caf\xc3\xa9 Racer");
    modelrange r1;
    r1.name = "CBR600RR";
    r1.firstyear = 2005;
    r1.lastyear = 2009;
    modelrange r2;
    r2.name = u8("A\nB\x01");
    r2.submodel = "--";
    r2.firstyear = 1998;
    r2.lastyear = 1998;
    a.ranges = {r1, r2};
    a.builtin = true;
    model b;   // every text empty, no ranges
    b.hidden = true;
    return {a, b};
}

// Compares every member the JSON carries, then each range in order, so the same ranges in another
// order count as different.
bool same(const model& x, const model& y)
{
    if (x.make != y.make || x.title != y.title || x.keywords != y.keywords || x.store_category != y.store_category ||
        x.vehicle_type != y.vehicle_type || x.builtin != y.builtin || x.hidden != y.hidden ||
        x.ranges.size() != y.ranges.size())
        return false;
    for (size_t i = 0; i < x.ranges.size(); ++i)
        if (x.ranges[i].name != y.ranges[i].name || x.ranges[i].submodel != y.ranges[i].submodel ||
            x.ranges[i].firstyear != y.ranges[i].firstyear || x.ranges[i].lastyear != y.ranges[i].lastyear)
            return false;
    return true;
}

}

TEST(JsonEscape, EscapesQuotesBackslashesAndEveryControlCharacter)
{
    const std::pair<const char*, const char*> rows[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\"b", "a\\\"b"},
        {"C:\\dir\\n", "C:\\\\dir\\\\n"},
        {"\t", "\\t"},
        {"one\ntwo\r\n", "one\\ntwo\\r\\n"},
        {"\b\f", "\\b\\f"},
        {"\x01\x1f", "\\u0001\\u001f"},
        {"caf\xc3\xa9 \xe2\x82\xac \x7f", "caf\xc3\xa9 \xe2\x82\xac \x7f"},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(json_escape(u8(in)), u8(out)) << in;
        // Always a valid JSON string body that reads back to the input.
        auto back = nlohmann::json::parse("\"" + json_escape(u8(in)).utf8_string() + "\"");
        EXPECT_EQ(back.get<std::string>(), in);
    }
}

TEST(JsonEscape, SpecificLayout)
{
    std::ostringstream out;
    // The third member (12) never appears in the output: only name and value are written, with no
    // space after the comma between them.
    write_specific_json(out, specific{"Brand", u8("Ho\"nda\t\xc3\xa9"), 12});
    EXPECT_EQ(out.str(), "{\"name\": \"Brand\",\"value\": \"Ho\\\"nda\\t\xc3\xa9\"}");
}

TEST(ModelJson, WriterExactBytes)
{
    // An empty list is written as "[]" with no whitespace. In the fuller case below, string
    // members use ": " while numbers and booleans use " : ", an unset submodel is still written as
    // "", and the empty model still writes every member.
    EXPECT_EQ(write_models_json({}), "[]");
    const std::string expected =
        R"([{"make": "Honda","keywords": "","title": "Hon\"da \\ CBR\t","store_category": "Caf)"
        "\xc3\xa9"
        R"( Racer","vehicle_type": "","submodels": [{"name": "CBR600RR","submodel": "","firstyear" : 2005,"lastyear" : 2009},)"
        R"({"name": "A\nB\u0001","submodel": "--","firstyear" : 1998,"lastyear" : 1998}],"builtin" : true,"hidden" : false},)"
        R"({"make": "","keywords": "","title": "","store_category": "","vehicle_type": "","submodels": [],"builtin" : false,"hidden" : true}])";
    EXPECT_EQ(write_models_json(sample_models()), expected);
}

TEST(ModelJson, ReaderAcceptsWhatTheWriterWrote)
{
    auto models = sample_models();
    // Round trip: whatever the writer emits, controls and escapes included, must read back equal
    // under same().
    auto back = read_models_json(write_models_json(models));
    ASSERT_EQ(back.size(), models.size());
    for (size_t i = 0; i < models.size(); ++i)
        EXPECT_TRUE(same(back[i], models[i])) << i;
}

TEST(ModelJson, OptionalMembersReadAsEmpty)
{
    // store_category, vehicle_type and a range's submodel may be absent and read as empty. A
    // whole-valued double such as 2016.0 is accepted as a year and read as 2016.
    auto models = read_models_json(
        R"([{"make":"Yamaha","keywords":"r6","title":"Yamaha R6","submodels":[{"name":"YZF-R6","firstyear":2006,"lastyear":2016.0}],"builtin":false,"hidden":false}])");
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].store_category, "");
    EXPECT_EQ(models[0].vehicle_type, "");
    ASSERT_EQ(models[0].ranges.size(), 1u);
    EXPECT_EQ(models[0].ranges[0].submodel, "");
    EXPECT_EQ(models[0].ranges[0].lastyear, 2016);
}

TEST(ModelJson, ReaderRejectsMissingOrMistypedMembers)
{
    const std::string good_range = R"({"name":"A","firstyear":2005,"lastyear":2006})";
    // Builds a valid document with one range, with extra members appended after submodels, so that
    // each bad row below breaks exactly one thing.
    auto with = [&](const std::string& members, const std::string& range) {
        return R"([{"make":"M","keywords":"","title":"T","builtin":true,"hidden":false,"submodels":[)" + range + "]" +
               members + "}]";
    };
    // If this well-formed base threw, every bad row below would pass for the wrong reason.
    ASSERT_NO_THROW(read_models_json(with("", good_range)));
    // Rows in order: empty text, an HTML error page, an object instead of an array, a number in
    // the array, a missing or null make, missing or object submodels, a numeric builtin, a missing
    // hidden, a numeric store_category, a string year, a missing firstyear, a null submodel, a
    // nameless range, 1e300 as a year, a number among the ranges, and an unclosed array.
    const std::string bad[] = {
        "",
        "<html>Internal Server Error</html>",
        R"({"make":"M"})",
        R"([1])",
        R"([{"keywords":"","title":"T","submodels":[],"builtin":true,"hidden":false}])",
        R"([{"make":null,"keywords":"","title":"T","submodels":[],"builtin":true,"hidden":false}])",
        R"([{"make":"M","keywords":"","title":"T","builtin":true,"hidden":false}])",
        R"([{"make":"M","keywords":"","title":"T","submodels":{},"builtin":true,"hidden":false}])",
        R"([{"make":"M","keywords":"","title":"T","submodels":[],"builtin":1,"hidden":false}])",
        R"([{"make":"M","keywords":"","title":"T","submodels":[],"builtin":true}])",
        with(R"(,"store_category":5)", good_range),
        with("", R"({"name":"A","firstyear":"2005","lastyear":2006})"),
        with("", R"({"name":"A","lastyear":2006})"),
        with("", R"({"name":"A","submodel":null,"firstyear":2005,"lastyear":2006})"),
        with("", R"({"firstyear":2005,"lastyear":2006})"),
        with("", R"({"name":"A","firstyear":1e300,"lastyear":2006})"),
        with("", good_range + ",7"),
        R"([{"make":"M","keywords":"","title":"T","submodels":[],"builtin":true,"hidden":false})",
    };
    for (const auto& text : bad)
        EXPECT_THROW(read_models_json(text), std::exception) << text;
}

TEST(ModelJson, YearsAreUnsetOrModelYears)
{
    struct {
        const char* first;
        const char* last;
        bool good;
    } const rows[] = {
        {"0", "0", true},           {"1900", "2100", true},      {"2005", "2003", true},
        {"0", "2147483647", false}, {"1899", "2005", false},     {"2005", "2101", false},
        {"-1", "2005", false},      {"2005", "4294967296", false}, {"2005", "9223372036854775808", false},
    };
    for (const auto& r : rows) {
        const std::string text = std::string(R"([{"make":"M","keywords":"","title":"T","builtin":true,"hidden":false,)") +
                                 R"("submodels":[{"name":"A","firstyear":)" + r.first + R"(,"lastyear":)" + r.last + "}]}]";
        if (r.good)
            EXPECT_NO_THROW(read_models_json(text)) << text;
        else
            EXPECT_THROW(read_models_json(text), catalogue_format_error) << text;
    }
}

TEST(ModelJson, NoRangeExpandsBeyondTheModelYears)
{
    model m;
    // each_year clamps to 1900..2100: A (0..INT_MAX) yields 2100-1900+1 = 201 years, B from
    // INT_MIN yields 1900 and 1901, C with first after last yields none, and D yields 2005 and
    // 2006.
    m.ranges = {{"A", "", 0, 2147483647}, {"B", "", -2147483647 - 1, 1901}, {"C", "", 2006, 2005}, {"D", "", 2005, 2006}};
    EXPECT_EQ(m.ranges[0].each_year().size(), 201u);   // 1900..2100, at once
    EXPECT_EQ(m.ranges[1].each_year(), (std::vector<int>{1900, 1901}));
    EXPECT_TRUE(m.ranges[2].each_year().empty());
    EXPECT_EQ(m.ranges[3].each_year(), (std::vector<int>{2005, 2006}));
    // years() counts each distinct year once: D's two years already lie within A, so the total
    // stays 201 rather than 205.
    EXPECT_EQ(m.years().size(), 201u);
}

TEST(TagJson, WriterExactBytes)
{
    EXPECT_EQ(write_tag_list_json({}), "[]");
    tag a;
    a.title = u8("Left \"front\" \xc3\xa9");
    a.description = u8("line1\nline2\x01");
    a.group = u8("Body,\\Suspension");
    a.order = -2;
    a.builtin = true;
    tag b;
    b.condition = u8("For parts \"as is\"");
    b.order = 1;
    b.hidden = true;
    // Tag a never sets condition and is written with "Used", so that is the default. order is
    // signed (-2), and numbers and booleans again use " : ".
    const std::string expected =
        R"([{"title": "Left \"front\" )"
        "\xc3\xa9"
        R"(","description" : "line1\nline2\u0001","group" : "Body,\\Suspension","condition" : "Used","order" : -2,"builtin" : true,"hidden" : false},)"
        R"({"title": "","description" : "","group" : "","condition" : "For parts \"as is\"","order" : 1,"builtin" : false,"hidden" : true}])";
    const std::string written = write_tag_list_json({a, b});
    EXPECT_EQ(written, expected);

    auto back = read_tag_list_json(written);
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const tag& want = i ? b : a;
        EXPECT_EQ(back[i].title, want.title);
        EXPECT_EQ(back[i].description, want.description);
        EXPECT_EQ(back[i].group, want.group);
        EXPECT_EQ(back[i].condition, want.condition);
        EXPECT_EQ(back[i].order, want.order);
        EXPECT_EQ(back[i].builtin, want.builtin);
        EXPECT_EQ(back[i].hidden, want.hidden);
    }
}

TEST(TagJson, ReaderDefaultsAndErrors)
{
    // A boolean order (true) is read as 1. A missing condition reads as "Used", and a missing
    // description or group reads as empty.
    auto list = read_tag_list_json(R"([{"title":"OEM","order":true,"builtin":false,"hidden":false}])");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].condition, "Used");
    EXPECT_EQ(list[0].description, "");
    EXPECT_EQ(list[0].group, "");
    EXPECT_EQ(list[0].order, 1);

    // Rejected: empty text, plain text, an object, a missing title, a missing order, a string
    // order, a string builtin, a missing hidden, and a null condition.
    const std::string bad[] = {
        "",
        "Bad Gateway",
        R"({})",
        R"([{"order":0,"builtin":false,"hidden":false}])",
        R"([{"title":"OEM","builtin":false,"hidden":false}])",
        R"([{"title":"OEM","order":"1","builtin":false,"hidden":false}])",
        R"([{"title":"OEM","order":0,"builtin":"false","hidden":false}])",
        R"([{"title":"OEM","order":0,"builtin":false}])",
        R"([{"title":"OEM","order":0,"builtin":false,"hidden":false,"condition":null}])",
    };
    for (const auto& text : bad)
        EXPECT_THROW(read_tag_list_json(text), std::exception) << text;
}

TEST(UsersJson, LaterDuplicateWinsAndMembersAreRequired)
{
    // Users are keyed by id, so the third entry's id 3 replaces the first: the map holds 2 users,
    // and user 3 takes the later values "c", 5 and 2.
    auto users = read_users_json(
        R"([{"id":3,"username":"a","added":1,"deleted":0},{"id":7,"username":"b","added":2,"deleted":1},)"
        R"({"id":3,"username":"c","added":5,"deleted":2}])");
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[3].username, "c");
    EXPECT_EQ(users[3].added, 5);
    EXPECT_EQ(users[3].deleted, 2);
    EXPECT_EQ(users[7].username, "b");

    // id, username and added are each required; username must be a string and added a number, and
    // the top level must be an array.
    const std::string bad[] = {
        "<html>",
        R"({"id":1})",
        R"([{"username":"a","added":1,"deleted":0}])",
        R"([{"id":1,"added":1,"deleted":0}])",
        R"([{"id":1,"username":5,"added":1,"deleted":0}])",
        R"([{"id":1,"username":"a","deleted":0}])",
        R"([{"id":1,"username":"a","added":"1","deleted":0}])",
    };
    for (const auto& text : bad)
        EXPECT_THROW(read_users_json(text), std::exception) << text;
}
