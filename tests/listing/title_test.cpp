// The listing title: year texts, composition, the part numbers within eBay's
// limit (counted in characters), re-casing and the smart vehicle words.
#include "listing/title.h"
#include "support/modelline.h"
#include "listing/yeartexts.h"

#include "core/model.h"
#include "core/part.h"
#include "core/textutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds a vehicle, a part and specifics, with in pointing at each of them. Because in points into
// this object, every case is built in place rather than copied.
struct title_case {
    model vehicle;
    part item;
    std::map<wxString, wxString> specifics;
    title_input in;

    title_case()
    {
        // A make and a part title that each composed title below starts from.
        vehicle.make = "Honda";
        item.listing_title = "Front Fender";
        in.vehicle = &vehicle;
        in.item = &item;
        in.specifics = &specifics;
    }
    std::string compose() { return compose_title(in); }
};

// Joins words with "|" so that a word list compares as one string.
std::string joined(const std::vector<wxString>& words)
{
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : "|") + to_utf8(w);
    return out;
}

}

TEST(YearTexts, Table)
{
    // Year sets with their texts. The runs of three or more years shown are written short with a
    // dash, even across a century, and one or two years are written in full. Runs split by a gap
    // are joined with " / ", each by the same rule, so 2001, 2002 and 2004 to 2006 give "2001 2002
    // / 04-06".
    struct row {
        std::set<int> years;
        bool contiguous;
        const char* range;   // year_range_text, for contiguous sets
        const char* list;    // year_list_text
    } rows[] = {
        {{2005}, true, "2005", "2005"},
        {{2005, 2006}, true, "2005 2006", "2005 2006"},
        {{2005, 2006, 2007, 2008, 2009, 2010}, true, "05-10", "05-10"},
        {{2000, 2001, 2002, 2003}, true, "00-03", "00-03"},
        {{1998, 1999, 2000}, true, "98-00", "98-00"},
        {{2001, 2003}, false, nullptr, "2001 / 2003"},
        {{2001, 2003, 2005}, false, nullptr, "2001 / 2003 / 2005"},
        {{2001, 2002, 2004, 2005, 2006}, false, nullptr, "2001 2002 / 04-06"},
        {{2001, 2002, 2003, 2007, 2008}, false, nullptr, "01-03 / 2007 2008"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(contiguous_years(r.years), r.contiguous) << r.list;
        if (r.range) {
            EXPECT_EQ(year_range_text(r.years), r.range);
        }
        EXPECT_EQ(year_list_text(r.years), r.list);
    }
    // An empty set counts as not contiguous.
    EXPECT_FALSE(contiguous_years({}));
    EXPECT_EQ(short_year(2005), "05");
    EXPECT_EQ(short_year(2010), "10");
    EXPECT_EQ(short_year(2000), "00");
    // Two digits of the year, so 2000 gives "00".
    EXPECT_EQ(short_year(1999), "99");
}

TEST(TitleLength, CountsCharactersNotBytes)
{
    EXPECT_EQ(title_length(""), 0u);
    EXPECT_EQ(title_length("abc"), 3u);
    EXPECT_EQ(title_length("Bremss\xc3\xa4ttel"), 11u);          // ä is two bytes
    EXPECT_EQ(title_length("\xe2\x82\xac 5"), 3u);                // € is three bytes
    EXPECT_EQ(title_length("\xf0\x9f\x9a\x97"), 1u);              // outside the BMP
    // Cutting never splits a character.
    EXPECT_EQ(cut_title("\xc3\xa4\xc3\xb6\xc3\xbc", 2), "\xc3\xa4\xc3\xb6");
    EXPECT_EQ(cut_title("abc", 80), "abc");
    const std::string long_title = std::string(79, 'x') + "\xc3\xa4" + "yz";
    // With no limit given the cut is to 80 characters: 79 letters and one two-byte character are
    // 80 characters but 81 bytes, so only the last two letters go.
    EXPECT_EQ(cut_title(long_title), std::string(79, 'x') + "\xc3\xa4");
    EXPECT_EQ(title_length(cut_title(long_title)), 80u);
}

TEST(ComposeTitle, WordsVehicleAndPartInOrder)
{
    // Word orders: -1 puts a word before the vehicle, 0 between vehicle and part, and 1 and then 2
    // after the part, while -2 hides it. Words of equal order sort by text, capitals first.
    struct row {
        const char* name;
        std::vector<title_word> words;
        const char* model_title;
        std::vector<modelrange> ranges;
        bool chosen;   // the first range is the chosen line
        const char* expected;
    } rows[] = {
        {"model title and part", {}, "Honda CBR600RR", {}, false, "Honda CBR600RR Front Fender"},
        {"first and last tags", {{1, "Black"}, {-1, "New"}}, "Honda CBR600RR", {}, false,
         "New Honda CBR600RR Front Fender Black"},
        {"middle tag, hidden tag, order 2 counts as last", {{0, "Left"}, {-2, "Hidden"}, {2, "OEM"}, {1, "Used"}},
         "Honda CBR600RR", {}, false, "Honda CBR600RR Left Front Fender Used OEM"},
        {"same order sorted by text", {{-1, "b"}, {-1, "B"}, {-1, "a"}}, "X", {}, false, "B a b X Front Fender"},
        {"chosen line without model title", {}, "", {model_line("CBR600RR", "ABS", 2005, 2006)}, true,
         "2005 Honda CBR600RR ABS Front Fender"},
        {"no submodel written as --", {}, "", {model_line("CBR600RR", "--", 2005, 2005)}, true,
         "2005 Honda CBR600RR Front Fender"},
        {"model title wins over the line", {}, "Honda CBR", {model_line("CBR600RR", "", 2005, 2005)}, true,
         "Honda CBR Front Fender"},
        {"no title and no line", {}, "", {model_line("CBR600RR", "", 2005, 2005)}, false, "Front Fender"},
    };
    for (const auto& r : rows) {
        title_case c;
        c.vehicle.title = r.model_title;
        c.vehicle.ranges = r.ranges;
        // The chosen line is the first range, or none.
        c.in.range = r.chosen ? &c.vehicle.ranges[0] : nullptr;
        c.in.words = r.words;
        // With no vehicle title, the chosen line gives its first year, the make, its model and its
        // submodel, and a "--" submodel is left out; a vehicle title wins over the line.
        EXPECT_EQ(c.compose(), r.expected) << r.name;
    }
}

TEST(ComposeTitle, PartNumbersOnlyWhileTheTitleStaysBelowEightyCharacters)
{
    title_case c;
    // 70 characters but 80 bytes: ten of them are two-byte letters.
    std::string words;
    for (int i = 0; i < 10; ++i)
        words += "\xc3\xa4";
    words += std::string(47, 'a');
    c.vehicle.title = wxString::FromUTF8(words);   // 57 characters
    ASSERT_EQ(title_length(to_utf8(c.vehicle.title) + " Front Fender"), 70u);
    c.in.mpns = {"12345678", "123456789", "9"};
    // "12345678" would make 79 (kept), then "123456789" would make 89 (skipped),
    // then "9" would make 81 (skipped).
    EXPECT_EQ(c.compose(), words + " Front Fender 12345678");

    // A longer number that does not fit is skipped; a shorter one after it in
    // set order is still added, reaching 79 characters at most.
    c.in.mpns = {"AAAAAAAAAA", "B", "CCCCCCCC"};
    const std::string title = c.compose();
    EXPECT_EQ(title, words + " Front Fender B");
    c.in.mpns = {"AAAAAAAAAA", "BBBBBBB", "C"};
    // "BBBBBBB" makes 78, then "C" would make exactly 80 and is skipped.
    EXPECT_EQ(c.compose(), words + " Front Fender BBBBBBB");
    EXPECT_EQ(title_length(c.compose()), 78u);

    // 79 characters fit; exactly 80 is too many.
    c.in.mpns = {"123456789"};
    c.vehicle.title = wxString::FromUTF8(words.substr(0, words.size() - 1));   // 56 characters
    // 56 + 13 = 69 characters, plus a blank and nine digits, make 79, which is kept.
    EXPECT_EQ(title_length(c.compose()), 79u);
    c.vehicle.title = wxString::FromUTF8(words);
    // With the 57-character title the same number would make 80, so none is added.
    EXPECT_EQ(c.compose(), words + " Front Fender");
}

TEST(ComposeTitle, TitleCaps)
{
    struct row {
        int caps;
        const char* in;
        const char* out;
    } rows[] = {
        {0, "honda cbr600rr 05-07 FRONT", "honda cbr600rr 05-07 FRONT"},
        {1, "honda cbr600rr 05-07 FRONT", "Honda Cbr600rr 05-07 Front"},
        {2, "honda cbr600rr 05-07 FRONT", "HONDA CBR600RR 05-07 FRONT"},
        {1, "two  blanks\\ kept", "Two  Blanks\\ kept"},
        {2, " lead and trail ", " LEAD AND TRAIL "},
        {3, "left As Is", "left As Is"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(recase_title(r.in, r.caps), r.out) << r.caps << " " << r.in;

    title_case c;
    c.vehicle.title = "honda cbr600rr";
    c.item.listing_title = "FRONT fender";
    c.in.title_caps = 1;
    // Recasing applies to the whole composed title, part words included.
    EXPECT_EQ(c.compose(), "Honda Cbr600rr Front Fender");
}

TEST(SmartTitle, VehicleWordsFromTheModelLines)
{
    // Vehicle words come lower-cased. A single model's contiguous years come first, then make and
    // model, while years with a gap follow the model. With two models each model's years precede
    // it, models in text order. With three models the years go and model names split into words;
    // with six only the make remains. Lines whose models differ only in case count as one model.
    struct row {
        const char* name;
        const char* make;
        std::vector<modelrange> ranges;
        const char* words;
    } rows[] = {
        {"one line, contiguous", "Honda", {model_line("CBR600RR", "", 2005, 2007)}, "05-07|honda|cbr600rr"},
        {"one line, two years", "Honda", {model_line("CBR600RR", "", 2005, 2006)}, "2005 2006|honda|cbr600rr"},
        {"one model, years with a gap", "Honda", {model_line("CBR600RR", "", 2001, 2001), model_line("cbr600rr", "ABS", 2003, 2003)},
         "honda|cbr600rr|2001 / 2003"},
        {"two models", "Honda", {model_line("CBR600RR", "", 2001, 2002), model_line("CBR1000RR", "", 2005, 2005)},
         "honda|2005|cbr1000rr|2001 2002|cbr600rr"},
        {"three models", "Honda", {model_line("A b", "", 2001, 2001), model_line("C", "", 2001, 2001), model_line("D", "", 2001, 2001)},
         "honda|a|b|c|d"},
        {"six models", "Honda",
         {model_line("A", "", 2001, 2001), model_line("B", "", 2001, 2001), model_line("C", "", 2001, 2001), model_line("D", "", 2001, 2001),
          model_line("E", "", 2001, 2001), model_line("F", "", 2001, 2001)},
         "honda"},
        {"a line without years adds none", "Honda", {model_line("CBR600RR", "", 2007, 2005)}, ""},
    };
    for (const auto& r : rows) {
        title_case c;
        c.vehicle.make = r.make;
        c.vehicle.ranges = r.ranges;
        c.in.smart_titles = 1;
        EXPECT_EQ(joined(smart_vehicle_words(c.in)), r.words) << r.name;
    }
}

TEST(SmartTitle, RepeatedWordsOnceAndFallbacks)
{
    title_case c;
    c.in.smart_titles = 1;
    c.vehicle.ranges = {model_line("Honda Shadow", "", 2005, 2007)};
    // The make inside the model's name appears once.
    EXPECT_EQ(c.compose(), "05-07 honda shadow Front Fender");

    // No years at all: the model title, else the chosen line, else nothing.
    c.vehicle.ranges = {model_line("Shadow", "Aero", 2007, 2005)};
    c.vehicle.title = "Honda Shadow Aero";
    EXPECT_EQ(c.compose(), "Honda Shadow Aero Front Fender");
    c.vehicle.title.clear();
    c.in.range = &c.vehicle.ranges[0];
    // The chosen line still gives its first year, 2007, though its range runs backwards.
    EXPECT_EQ(c.compose(), "2007 Honda Shadow Aero Front Fender");
    c.vehicle.ranges.clear();
    c.in.range = nullptr;
    EXPECT_EQ(c.compose(), "Front Fender");

    c.vehicle.ranges = {model_line("CBR600RR", "", 2005, 2007)};
    c.in.title_caps = 1;
    // Recasing reaches the smart words too.
    EXPECT_EQ(c.compose(), "05-07 Honda Cbr600rr Front Fender");
}

TEST(SmartTitle, VehiclesOfTheTickedNumbers)
{
    // Each entry gives a make, a model, a year and the numbers fitting it.
    const std::vector<mpn_vehicle_entry> db = {
        {"yamaha", "yzf-r6", 2006, {"A1"}},
        {"yamaha", "yzf-r6", 2007, {"A1", "B2"}},
        {"suzuki", "gsx-r750", 2004, {"C3"}},
        {"kawasaki", "", 2004, {"A1"}},   // no model: skipped
    };
    title_case c;
    c.in.smart_titles = 1;
    // The callback hands over the database when it is walked.
    c.in.mpn_vehicles = [&] { return db; };

    // No ticked numbers: the database is not walked.
    EXPECT_EQ(joined(smart_vehicle_words(c.in)), "");

    c.in.mpns = {"A1"};
    // A1 fits the same model in 2006 and 2007, giving one word with both years.
    EXPECT_EQ(joined(smart_vehicle_words(c.in)), "2006 2007|yamaha|yzf-r6");

    // Not an assembly: one ticked number is enough.
    c.in.mpns = {"A1", "C3"};
    // Vehicles sort by make, and the entry without a model is dropped though its number matches.
    EXPECT_EQ(joined(smart_vehicle_words(c.in)), "2004|suzuki|gsx-r750|2006 2007|yamaha|yzf-r6");

    // An assembly: every ticked number must belong to the entry.
    c.specifics["Assembly"] = "Yes";
    c.in.mpns = {"A1", "B2"};
    // Only the 2007 entry has both numbers.
    EXPECT_EQ(joined(smart_vehicle_words(c.in)), "2007|yamaha|yzf-r6");
    c.specifics["Assembly"] = "yes";   // only exactly "Yes" counts
    EXPECT_EQ(joined(smart_vehicle_words(c.in)), "2006 2007|yamaha|yzf-r6");
}

TEST(SmartTitle, FitmentOfTheManufacturerPartNumber)
{
    title_case c;
    c.in.smart_titles = 1;
    std::vector<std::set<wxString>> asked;
    // Records each query set and answers with two years of one model.
    c.in.fitment = [&](const std::set<wxString>& q) {
        asked.push_back(q);
        return std::set<fitmentrow>{{"Honda", "CRF450R", "", 2004, "Dirtbike"},
                                    {"Honda", "CRF450R", "", 2005, "Dirtbike"}};
    };

    // Without the specific no lookup is made, and the key is not added.
    EXPECT_EQ(joined(smart_vehicle_words(c.in)), "");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(c.specifics.count("Manufacturer Part Number"), 0u);

    // Not an assembly: the value as it is.
    c.specifics["Manufacturer Part Number"] = "X9;Y8";
    // The two rows become one word with both years.
    EXPECT_EQ(joined(smart_vehicle_words(c.in)), "2004 2005|honda|crf450r");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::set<wxString>{"X9;Y8"}));

    // An assembly: each ticked number, joined with the old number of the
    // member variation it names.
    mpnentry entry;
    // The second variation names "P-2" with the old number "P-0".
    entry.variations = {{"Left", "P-1", "", "", 0}, {"Right", "P-2", "P-0", "", 0}};
    c.in.member_entries = [&] { return std::vector<mpnentry>{entry}; };
    c.specifics["Assembly"] = "Yes";
    c.in.mpns = {"p-2", "Q-7"};
    asked.clear();
    smart_vehicle_words(c.in);
    ASSERT_EQ(asked.size(), 1u);
    // "p-2" matches the variation despite its case and is sent in the variation's spelling with
    // its old number; "Q-7" matches none and goes as ticked.
    EXPECT_EQ(asked[0], (std::set<wxString>{"P-2;P-0", "Q-7"}));
}
