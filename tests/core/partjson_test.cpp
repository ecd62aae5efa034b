/*
 * Tests conversion of part templates to and from the server's JSON. write_part_json builds a
 * template object with a fixed key order and spacing, and write_part_remove_json builds the body
 * naming a template to remove. store_category_number turns a store category name or number text
 * into an int64, and read_parts_json parses the list the server sends back. full_template fills
 * fields so that escaping, options and specifics all get written. as_server_list reshapes writer
 * output into what the reader accepts, so round trips can be tested. Reader tests cover defaults,
 * type checks, option order, reading as the parser streams, and the exact error texts.
 */
#include "core/jsonread.h"
#include "core/partjson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A template that takes every branch of the writer that a default one does not.
part full_template()
{
    // Values carry quotes, backslashes, a tab, a newline and a non-ASCII letter, so every escaping
    // path of the writer is exercised.
    part p;
    p.conditions = "Used,For parts";
    p.depth = -1;
    p.domestic.flat = true;
    p.group = "Body \"A\"";
    p.groups = "Body";
    p.international.flat = false;
    p.keywords = "tank\\ \"x\"";
    p.length = 10;
    p.listing_title = "Fuel\tTank";
    p.max_price = 1234567_usd;
    p.min_price = 12.5_usd;
    p.min_pictures = 3;
    p.title = wxString::FromUTF8("Fuel Tank é");
    p.stock_location = "Shelf\n2";
    p.variations = "A,B";
    p.builtin = true;
    p.hidden = false;
    p.id = 7;
    p.equation = "IF(n > 5, med, avg)";
    // Fields in order are rate, service, surcharge and locations. The 3.5 surcharge is not
    // written, so it reads back as 0.
    p.domestic.options = {{12.5_usd, "USPSPriority", {}, {}}, {0_usd, "UPSGround", 3.5_usd, {}}};
    // Locations are a set, so they are written sorted: CA before MX.
    p.international.options = {{45.25_usd, "USPSPriorityMailInternational", {}, {"MX", "CA"}}};
    p.category = "6755";
    // The third value, user 4, is not written.
    p.specifics = {{"Brand", "Ho\"nda", 4}};
    p.weight_major = 3;
    p.weight_minor = 4;
    p.width = 8;
    return p;
}

// What the server sends back for a written template: the flat flags as booleans.
std::string as_server_list(std::string written)
{
    // The reader rejects a flag given as a digit, so each single-digit flag is swapped for a
    // boolean. Each key must appear in the text.
    for (const char* key : {"\"domestic_flat\" : ", "\"intl_flat\" : "}) {
        const auto at = written.find(key) + std::string(key).size();
        written.replace(at, 1, written[at] == '1' ? "true" : "false");
    }
    // The reader takes a list, so the object is wrapped in array brackets.
    return "[" + written + "]";
}

}

TEST(PartJson, WriterBytes)
{
    // The second argument is written as store_category. The category text "6755" is written as a
    // bare number, and money with no fraction is written as a whole number.
    EXPECT_EQ(write_part_json(full_template(), 38861429010),
              R"J({"conditions": "Used,For parts","depth" : -1,"domestic_flat" : 1,"group" : "Body \"A\"",)J"
              R"J("groups" : "Body","intl_flat" : 0,"keywords" : "tank\\ \"x\"","length" : 10,)J"
              R"J("listing_title" : "Fuel\tTank","max_price" : 1234567,"min_price" : 12.5,"min_pictures" : 3,)J"
              "\"title\" : \"Fuel Tank \xC3\xA9\","
              R"J("stock_location" : "Shelf\n2","variations": "A,B","builtin" : true,"hidden" : false,"id" : 7,)J"
              R"J("equation" : "IF(n > 5, med, avg)","shipping": {"domestic": [{"service" : "USPSPriority",)J"
              R"J("rate" : 12.5},{"service" : "UPSGround","rate" : 0}], "intl": [{"service" : )J"
              R"J("USPSPriorityMailInternational","rate" : 45.25,"locations": ["CA","MX"]}]},"category" : 6755,)J"
              R"J("store_category" : 38861429010,"specifics" : [{"name": "Brand","value": "Ho\"nda"}],)J"
              R"J("weight_major" : 3,"weight_minor" : 4,"width" : 8})J");

    // A new template: no id, no category, no store category, default shipping.
    part fresh;
    fresh.title = "X";
    // A zero id, empty category and zero store category are left out. domestic_flat defaults to 1
    // and the equation to "avg".
    EXPECT_EQ(write_part_json(fresh, 0),
              R"J({"conditions": "","depth" : 0,"domestic_flat" : 1,"group" : "","groups" : "","intl_flat" : 0,)J"
              R"J("keywords" : "","length" : 0,"listing_title" : "","max_price" : 0,"min_price" : 0,)J"
              R"J("min_pictures" : 0,"title" : "X","stock_location" : "","variations": "","builtin" : false,)J"
              R"J("hidden" : false,"equation" : "avg","shipping": {"domestic": [], "intl": []},"specifics" : [],)J"
              R"J("weight_major" : 0,"weight_minor" : 0,"width" : 0})J");
}

TEST(PartJson, WriterLeavesOutWhatWouldBreakTheList)
{
    part p = full_template();
    // An empty equation is left out, and so is a category that is not all digits, like "67 55".
    p.equation.clear();
    p.category = "67 55";
    // The int64 limits in cents are printed with all their digits: INT64_MAX cents is
    // 92233720368547758.07.
    p.min_price = money::from_cents(std::numeric_limits<std::int64_t>::min());
    p.max_price = money::from_cents(std::numeric_limits<std::int64_t>::max());
    // Built in two parts because "\x01b" would be read as the single hex escape \x1b.
    p.title = wxString("a\x01") + "b";
    const std::string written = write_part_json(p, 0);
    EXPECT_EQ(written.find("\"equation\""), std::string::npos);
    EXPECT_EQ(written.find("\"category\""), std::string::npos);
    EXPECT_EQ(written.find("\"store_category\""), std::string::npos);
    EXPECT_NE(written.find(R"("max_price" : 92233720368547758.07,"min_price" : -92233720368547758.08,)"),
              std::string::npos);
    EXPECT_NE(written.find(R"("title" : "a\u0001b")"), std::string::npos);
    // Whatever the template holds, the text is JSON.
    EXPECT_TRUE(nlohmann::json::accept(written));
}

TEST(PartJson, MoneyHasAtMostTwoDecimalsAndNoExponent)
{
    // Each price should be written rounded to two decimals, with trailing zeros dropped: 19.999
    // gives "20" and 45.5 gives "45.5".
    struct {
        money price;
        const char* text;
    } const cases[] = {
        {1234567_usd, "1234567"}, {16777216_usd, "16777216"}, {0.35_usd, "0.35"},
        {19.999_usd, "20"},       {45.5_usd, "45.5"},         {-3_usd, "-3"},
    };
    for (const auto& c : cases) {
        part p = full_template();
        p.max_price = c.price;
        p.domestic.options[0].rate = c.price;
        const std::string written = write_part_json(p, 0);
        // max_price is followed by a comma. The rate is the last key of its option, so it is
        // followed by a closing brace.
        EXPECT_NE(written.find(std::string("\"max_price\" : ") + c.text + ","), std::string::npos) << written;
        EXPECT_NE(written.find(std::string("\"rate\" : ") + c.text + "}"), std::string::npos) << written;
    }
    // Lists written before keep reading, exponent and all.
    std::string written = write_part_json(full_template(), 0);
    const std::string price = "\"max_price\" : 1234567,";
    // Text with an exponent still reads: 1.23457e+06 is 1234570.
    written.replace(written.find(price), price.size(), "\"max_price\" : 1.23457e+06,");
    const auto old = read_parts_json(as_server_list(written));
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].max_price, 1234570_usd);
}

TEST(PartJson, SpecificsComeFromTheReceivedJsonUntilParsed)
{
    part p;
    p.specifics_json = nlohmann::json::parse(R"([{"name": "Brand", "value": "Honda", "user": 3}])");
    // The received JSON is written back with only name and value, dropping user. get_specifics
    // parses it and keeps user 3.
    EXPECT_NE(write_part_json(p, 0).find(R"("specifics" : [{"name": "Brand","value": "Honda"}])"),
              std::string::npos);
    ASSERT_EQ(p.get_specifics().size(), 1u);
    EXPECT_EQ(p.get_specifics()[0].user, 3);

    part bad;
    // Without a value, both the writer and get_specifics throw catalogue_format_error.
    bad.specifics_json = nlohmann::json::parse(R"([{"name": "Brand"}])");
    EXPECT_THROW(write_part_json(bad, 0), catalogue_format_error);
    EXPECT_THROW(bad.get_specifics(), catalogue_format_error);
}

TEST(PartJson, GetSpecificsOfAnEmptyListParsesAgainEachTime)
{
    part p;
    p.specifics_json = nlohmann::json::array();
    // An empty result is not kept, so after push_back the next call parses the new element.
    EXPECT_TRUE(p.get_specifics().empty());
    p.specifics_json.push_back({{"name", "Brand"}, {"value", "Honda"}});
    ASSERT_EQ(p.get_specifics().size(), 1u);
    EXPECT_EQ(p.get_specifics()[0].user, 0);   // absent user
    // Once parsed, the list is kept.
    p.specifics_json = nullptr;
    EXPECT_EQ(p.get_specifics().size(), 1u);
}

TEST(PartJson, RemoveBody)
{
    part p;
    p.group = "Body";
    p.title = "Fuel \"Tank\"";
    p.builtin = true;
    // Only group, title and builtin are written, with the same escaping as the template body.
    EXPECT_EQ(write_part_remove_json(p), R"({"group" : "Body","title" : "Fuel \"Tank\"","builtin" : true})");
}

TEST(PartJson, StoreCategoryNumbers)
{
    // Maps a store category name to its number as text.
    const std::map<wxString, std::string> store = {{"Brakes", "38861427010"}, {"Brakes > Calipers", "38861429010"}};
    const struct {
        const char* text;
        std::int64_t number;
    } rows[] = {
        {"Brakes > Calipers", 38861429010}, {"Brakes", 38861427010}, {"38861431010", 38861431010},
        {"Engine", 0},                      {"", 0},                 {"12abc", 12},
        {" -5", -5},                        {"99999999999999999999", INT64_MAX},
    };
    // A known name gives its number, and numeric text gives itself. An unknown name or empty text
    // gives 0. Leading digits ("12abc") and a leading space and sign are read. Overflow is clamped
    // to INT64_MAX.
    for (const auto& r : rows)
        EXPECT_EQ(store_category_number(r.text, store), r.number) << r.text;
}

TEST(PartJson, WrittenTemplatesReadBack)
{
    part p = full_template();
    const auto list = read_parts_json(as_server_list(write_part_json(p, 38861429010)));
    ASSERT_EQ(list.size(), 1u);
    const part& r = list[0];
    EXPECT_EQ(r.title, p.title);
    EXPECT_EQ(r.group, p.group);
    EXPECT_EQ(r.keywords, p.keywords);
    EXPECT_EQ(r.listing_title, p.listing_title);
    EXPECT_EQ(r.stock_location, p.stock_location);
    // Equal hashes cover the fields not compared one by one.
    EXPECT_EQ(r.hash(), p.hash());
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.depth, -1);
    EXPECT_EQ(r.min_price, 12.5_usd);
    EXPECT_TRUE(r.domestic.flat);
    EXPECT_FALSE(r.international.flat);
    ASSERT_EQ(r.domestic.options.size(), 2u);
    EXPECT_EQ(r.domestic.options[1].service, "UPSGround");
    EXPECT_EQ(r.domestic.options[1].surcharge, 0_usd);   // never written
    ASSERT_EQ(r.international.options.size(), 1u);
    EXPECT_EQ(r.international.options[0].locations, (std::set<wxString>{"CA", "MX"}));
    EXPECT_EQ(r.international.options[0].rate, 45.25_usd);
    // A store category number beyond 32 bits survives.
    EXPECT_EQ(r.store_category, "38861429010");
    EXPECT_EQ(r.category, "6755");
    // Specifics stay raw JSON. dump sorts the keys.
    EXPECT_EQ(r.specifics_json.dump(), R"([{"name":"Brand","value":"Ho\"nda"}])");

    // A template saved with an empty equation is read back with an empty one.
    p.equation.clear();
    p.id = 0;
    std::string written = write_part_json(p, 0);
    // A zero id is not written and the reader requires one, so an id is inserted right after the
    // opening brace.
    written.insert(1, "\"id\" : 9,");
    const auto again = read_parts_json(as_server_list(written));
    // An absent equation reads as empty, not as the "avg" a new part gets.
    EXPECT_EQ(again[0].equation, "");
    EXPECT_EQ(again[0].store_category, "");
}

TEST(PartJson, ReaderDefaultsAndOptionOrder)
{
    const auto list = read_parts_json(R"([
        {"id": 1, "title": "A", "listing_title": "A", "keywords": "a", "equation": "avg"},
        {"id": 2, "title": "B", "listing_title": "B", "keywords": "b", "equation": "max",
         "domestic_service0": "S0", "domestic_rate0": 1.5, "domestic_service1": "S1", "domestic_rate1": true,
         "intl_service0": "I0", "intl_rate0": 2, "intl_service2": "gap", "intl_rate2": 3,
         "shipping": {"domestic": [{"service": "S2", "rate": 4}],
                      "intl": [{"service": "I1", "rate": 5, "locations": ["JP", "DE", "JP"]}]},
         "depth": true, "length": 10.7, "width": -2, "min_price": false, "max_price": 9.99,
         "domestic_flat": true, "intl_flat": true, "builtin": true, "hidden": true,
         "category": 177945, "store_category": -4, "image": "parts/b.bmp", "specifics": "kept as it is"}
    ])");
    ASSERT_EQ(list.size(), 2u);
    const part& a = list[0];
    // A new part defaults to flat domestic shipping, but a read template without the flag gets
    // false.
    EXPECT_FALSE(a.domestic.flat);   // a new template ships flat, one read without the flag does not
    EXPECT_FALSE(a.international.flat);
    EXPECT_FALSE(a.builtin);
    EXPECT_TRUE(a.domestic.options.empty());
    EXPECT_EQ(a.category, "");
    EXPECT_EQ(a.conditions, "");
    EXPECT_EQ(a.weight_major, 0);
    EXPECT_TRUE(a.specifics_json.is_null());

    const part& b = list[1];
    // Numbered domestic_serviceN/domestic_rateN pairs come first, then the shipping.domestic
    // entries. A rate of true reads as 1.
    ASSERT_EQ(b.domestic.options.size(), 3u);
    EXPECT_EQ(b.domestic.options[0].service, "S0");
    EXPECT_EQ(b.domestic.options[0].rate, 1.5_usd);
    EXPECT_EQ(b.domestic.options[1].service, "S1");
    EXPECT_EQ(b.domestic.options[1].rate, 1_usd);
    EXPECT_EQ(b.domestic.options[2].service, "S2");
    // intl_service1 is absent, so intl_service2 is never read. The shipping.intl entry is appended
    // after the numbered ones, and its duplicate JP is dropped.
    ASSERT_EQ(b.international.options.size(), 2u);   // the gap at 1 ends the numbered ones
    EXPECT_EQ(b.international.options[0].service, "I0");
    EXPECT_EQ(b.international.options[1].service, "I1");
    EXPECT_EQ(b.international.options[1].locations, (std::set<wxString>{"DE", "JP"}));
    // true reads as 1, and 10.7 is cut to 10. Number categories become text ("-4"), and a
    // specifics string is kept untouched.
    EXPECT_EQ(b.depth, 1);
    EXPECT_EQ(b.length, 10);
    EXPECT_EQ(b.width, -2);
    EXPECT_EQ(b.max_price, 9.99_usd);
    EXPECT_TRUE(b.domestic.flat);
    EXPECT_TRUE(b.international.flat);
    EXPECT_TRUE(b.hidden);
    EXPECT_EQ(b.category, "177945");
    EXPECT_EQ(b.store_category, "-4");
    EXPECT_EQ(b.image, "parts/b.bmp");
    EXPECT_EQ(b.specifics_json, "kept as it is");
}

TEST(PartJson, ReaderErrors)
{
    // A valid element comes first in each list, so the faulty element is element 1.
    const std::string base = R"("id": 1, "title": "A", "listing_title": "A", "keywords": "a")";
    const struct {
        const char* what;
        std::string element;
    } rows[] = {
        {"title missing", R"({"id": 1, "listing_title": "A", "keywords": "a"})"},
        {"listing_title missing", R"({"id": 1, "title": "A", "keywords": "a"})"},
        {"keywords missing", R"({"id": 1, "title": "A", "listing_title": "A"})"},
        {"id missing", R"({"title": "A", "listing_title": "A", "keywords": "a"})"},
        {"title a number", R"({"id": 1, "title": 5, "listing_title": "A", "keywords": "a"})"},
        {"title null", R"({"id": 1, "title": null, "listing_title": "A", "keywords": "a"})"},
        {"id a text", R"({"id": "1", "title": "A", "listing_title": "A", "keywords": "a"})"},
        {"depth a text", "{" + base + R"(, "depth": "3"})"},
        {"flat flag a digit", "{" + base + R"(, "domestic_flat": 1})"},
        {"builtin a text", "{" + base + R"(, "builtin": "true"})"},
        {"group a number", "{" + base + R"(, "group": 2})"},
        {"equation null", "{" + base + R"(, "equation": null})"},
        {"shipping an array", "{" + base + R"(, "shipping": []})"},
        {"domestic an object", "{" + base + R"(, "shipping": {"domestic": {}}})"},
        {"option without rate", "{" + base + R"(, "shipping": {"domestic": [{"service": "S"}]}})"},
        {"option without service", "{" + base + R"(, "shipping": {"intl": [{"rate": 1}]}})"},
        {"rate a text", "{" + base + R"(, "shipping": {"domestic": [{"service": "S", "rate": "1"}]}})"},
        {"locations a text", "{" + base + R"(, "shipping": {"intl": [{"service": "S", "rate": 1, "locations": "CA"}]}})"},
        {"numbered service without rate", "{" + base + R"(, "domestic_service0": "S"})"},
        {"category a text", "{" + base + R"(, "category": "6755"})"},
        {"store category a text", "{" + base + R"(, "store_category": "Brakes"})"},
        {"element not an object", "5"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_THROW(read_parts_json("[{" + base + "}," + r.element + "]"), catalogue_format_error);
    }
    // A top-level object is a format error. Text that is not JSON, or empty text, throws some
    // exception. An empty array gives an empty list.
    EXPECT_THROW(read_parts_json(R"({"id": 1})"), catalogue_format_error);
    EXPECT_THROW(read_parts_json("<html>Server Error</html>"), std::exception);
    EXPECT_THROW(read_parts_json(""), std::exception);
    EXPECT_TRUE(read_parts_json("[]").empty());
}

// The list is read element by element as the parser goes: what a reading of
// the whole document gives, it gives too. Members nobody reads are passed
// over however deep they nest; of a member given twice the last counts;
// nested values read later (specifics, shipping) are kept whole.
TEST(PartJson, ReaderOfTheParsersEventsKeepsWhatAWholeDocumentGives)
{
    const std::string base = R"("id": 1, "listing_title": "A", "keywords": "a")";
    std::string deep;
    // 5000 levels of nesting in a member the reader skips. It must pass over them and still read
    // the rest.
    for (int i = 0; i < 5000; ++i)
        deep += "[{\"x\":";
    deep += "1";
    for (int i = 0; i < 5000; ++i)
        deep += "}]";
    // The title given as a number is replaced by the later text, so it is no error.
    // "domestic_service01" is not taken as option 0.
    const auto list = read_parts_json("[{" + base + R"(, "title": 5, "title": "T", "unread": )" + deep +
                                      R"(, "specifics": [{"name": "Brand", "value": "B", "more": [[], {"k": null}]}],
          "shipping": {"domestic": [{"service": "S", "rate": 1}], "other": {"x": [1, 2]}},
          "domestic_service01": "not numbered so", "domestic_service0": "S0", "domestic_rate0": 2},
        {)" + base + R"(, "title": "U", "specifics": {"title": "nested keys are not members"}}])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "T");
    EXPECT_EQ(list[0].specifics_json.dump(), R"([{"more":[[],{"k":null}],"name":"Brand","value":"B"}])");
    // The numbered option S0 comes before S from shipping.
    ASSERT_EQ(list[0].domestic.options.size(), 2u);
    EXPECT_EQ(list[0].domestic.options[0].service, "S0");
    EXPECT_EQ(list[0].domestic.options[1].service, "S");
    EXPECT_EQ(list[1].title, "U");
    // A "title" key inside specifics does not set the part's title.
    EXPECT_EQ(list[1].specifics_json.dump(), R"({"title":"nested keys are not members"})");
    EXPECT_TRUE(list[1].domestic.options.empty());

    // Which fault is told, and how: a text that is not JSON throws the
    // parser's exception even where a format fault comes first; a format
    // fault names its element.
    const struct {
        const char* text;
        const char* message;   // of catalogue_format_error; null: the parser's exception
    } faults[] = {
        {R"([{"id": 1}, {"id": 2,)", nullptr},
        {R"([5, {"id": 2,)", nullptr},
        {R"({"a": [1, 2]})", "The parts list must be a JSON array, not object"},
        {R"("text")", "The parts list must be a JSON array, not string"},
        {R"([{"id": 1, "title": "A", "listing_title": "A", "keywords": "a"}, [1]])",
         "part 1: an element of the parts list must be an object, not array"},
        {R"([{"id": 1, "title": "A", "listing_title": "A", "keywords": "a"}, null])",
         "part 1: an element of the parts list must be an object, not null"},
        {R"([{"id": 1, "listing_title": "A", "keywords": "a", "title": {"t": [1]}}])",
         "part 0: member \"title\" must be a string, not object"},
        {R"([{"id": 1, "listing_title": "A", "keywords": "a"}])", "part 0: member \"title\" is missing"},
        {R"([{"id": 1, "title": "A", "listing_title": "A", "keywords": "a", "depth": "x", "group": 1}])",
         "part 0: member \"depth\" must be a number, not string"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.text);
        try {
            read_parts_json(f.text);
            ADD_FAILURE() << "no fault told";
        } catch (const catalogue_format_error& e) {
            // With a null message, a catalogue_format_error is compared with text it never has, so
            // the case fails.
            EXPECT_STREQ(e.what(), f.message ? f.message : "(the parser's exception)");
        } catch (const nlohmann::json::parse_error&) {
            EXPECT_EQ(f.message, nullptr);
        }
    }
}
