// The part-number and specifics rows of the conditions page and what the
// ticked rows give the listing.
#include "listing/mpnrows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using specmap = std::map<wxString, wxString>;

// Builds a variation from UTF-8 text. The old number and the link default to empty, so most cases
// give only a name and a number.
mpnvariation variation(const char* name, const char* mpn, const char* old_mpn = "", const char* url = "")
{
    mpnvariation v;
    v.variation = wxString::FromUTF8(name);
    v.mpn = mpn;
    v.old_mpn = old_mpn;
    v.url = url;
    return v;
}

// Moves the variations and specifics into a new entry. An entry is not an assembly and has no
// picture unless the caller says so.
mpnentry entry(std::vector<mpnvariation> variations, std::vector<specific> specifics = {}, bool assembly = false,
               const char* image = "")
{
    mpnentry e;
    e.variations = std::move(variations);
    e.specifics = std::move(specifics);
    e.assembly = assembly;
    e.image = image;
    return e;
}

// Flattens a plan into its labels in page order, marking ticked rows with " *", so one vector
// comparison checks both the order and the ticks.
std::vector<std::string> labels(const mpnrowplan& plan)
{
    std::vector<std::string> out;
    for (const mpnrow& r : plan.rows)
        out.push_back(r.label.utf8_string() + (r.ticked ? " *" : ""));
    return out;
}

// A std::set iterates in sorted order, so the expected lists below are sorted (B-1 before C-1)
// rather than in row order.
std::vector<std::string> texts(const std::set<wxString>& set)
{
    std::vector<std::string> out;
    for (const wxString& s : set)
        out.push_back(s.utf8_string());
    return out;
}

// Builds a tick vector of n equal values, used to tick or untick every row of a plan.
std::vector<bool> all(size_t n, bool value)
{
    return std::vector<bool>(n, value);
}

}

TEST(MpnRows, RowTexts)
{
    // A specific's row reads as its name and value joined by ": ".
    EXPECT_EQ(specific_text({"Brand", "Honda", 0}), "Brand: Honda");
    // A variation's label keeps "name: number" on one line while name and number together are at
    // most 32 units long, else the space becomes a line break. For example, 28 + 4 = 32 stays on
    // one line and 28 + 5 = 33 breaks.
    struct {
        std::string name;
        std::string mpn;
        std::string expected;
    } rows[] = {
        {"Left", "45150-MEE-013", "MPN - Left: 45150-MEE-013"},
        {std::string(28, 'a'), "1234", "MPN - " + std::string(28, 'a') + ": 1234"},      // 32 together
        {std::string(28, 'a'), "12345", "MPN - " + std::string(28, 'a') + ":\n12345"},   // 33 together
        // Counted in UTF-16 code units: a character outside the BMP counts twice.
        {"\xF0\x9F\x94\xA7" + std::string(26, 'a'), "1234", "MPN - \xF0\x9F\x94\xA7" + std::string(26, 'a') + ": 1234"},
        {"\xF0\x9F\x94\xA7" + std::string(27, 'a'), "1234", "MPN - \xF0\x9F\x94\xA7" + std::string(27, 'a') + ":\n1234"},
        {"\xC3\xA9" + std::string(27, 'a'), "1234", "MPN - \xC3\xA9" + std::string(27, 'a') + ": 1234"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(variation_text(variation(r.name.c_str(), r.mpn.c_str())).utf8_string(), r.expected);
}

TEST(MpnRows, NumbersSplitAndJoinWithEscapes)
{
    // Joining sorts the numbers ("A;1" comes first) and escapes a semicolon inside a number with a
    // backslash.
    EXPECT_EQ(join_numbers({"B-2", "A;1", "C"}), "A\\;1;B-2;C");
    // Splitting undoes the escape and drops the empty fields left by ";;" and by the trailing ";".
    const wxArrayString split = split_numbers("A\\;1;B-2;;C;");
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0], "A;1");
    EXPECT_EQ(split[1], "B-2");
    EXPECT_EQ(split[2], "C");
    EXPECT_TRUE(split_numbers("").empty());
}

TEST(MpnRows, SuggestionRepliesAreCleaned)
{
    struct {
        const char* reply;
        const char* expected;
    } rows[] = {
        {R"([{"number":"1","name":"A","retail_price":"9.99"},{"number":"2","name":"B","retail_price":null},
             {"number":"3","name":"C","retail_price":""},{"number":"4","name":"D"}])",
         R"([{"name":"A","number":"1","retail_price":"9.99"},{"name":"B","number":"2"},{"name":"C","number":"3"},{"name":"D","number":"4"}])"},
        // Elements without text number and name are left out; a price that is not text is ignored.
        {R"([{"number":5,"name":"A"},{"name":"B"},"x",null,{"number":"6","name":"F","retail_price":12.5}])",
         R"([{"name":"F","number":"6"}])"},
        {R"({"number":"1","name":"A"})", "[]"},
        {"null", "[]"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(clean_suggestions(nlohmann::json::parse(r.reply)).dump(), r.expected) << r.reply;
    // Parsing with exceptions turned off yields a discarded value for "<html>"; cleaning it gives
    // an empty array instead of throwing.
    EXPECT_EQ(clean_suggestions(nlohmann::json::parse("<html>", nullptr, false)).dump(), "[]");
}

TEST(MpnRows, PageOrderWithRepeatsLeftOut)
{
    // The second entry repeats "Brand: Tokico" from the first, so only its Nissin brand gets a
    // row.
    const std::vector<mpnentry> entries = {
        entry({variation("Left", "L-1"), variation("Right", "R-1")}, {{"Brand", "Tokico", 1}, {"Type", "Caliper", 1}},
              false, ""),
        entry({variation("Left", "L-2")}, {{"Brand", "Tokico", 1}, {"Brand", "Nissin", 1}}, true, "/media/a.bmp"),
    };
    const nlohmann::json suggestions = nlohmann::json::parse(R"([
        {"number":"S-1","name":"Front","retail_price":"99.50"},
        {"number":"S-2","name":"Rear","retail_price":"99.50"},
        {"number":"S-3","name":"Other"}])");
    const std::vector<specific> template_specifics = {
        {"Type", "Caliper", 0}, {"Assembly", "Yes", 0}, {"Placement on Vehicle", "Front", 0}, {"Retail Price", "99.50", 0}};
    specmap specifics;
    // Each suggestion's number row is followed by a price row only the first time that price
    // appears, so S-2 gets none. The template's Type and Retail Price repeat rows already shown
    // and are left out. Placement and Assembly come last.
    const mpnrowplan plan = plan_mpn_rows(entries, suggestions, template_specifics, specifics);
    EXPECT_EQ(labels(plan), (std::vector<std::string>{
                                "MPN - Left: L-1", "MPN - Right: R-1", "Brand: Tokico", "Type: Caliper",
                                "MPN - Left: L-2", "Brand: Nissin",
                                "MPN - Front: S-1", "Retail Price: 99.50", "MPN - Rear: S-2", "MPN - Other: S-3",
                                "Placement on Vehicle: Front", "Assembly: Yes"}));
    // The first six rows come from the entries and the next four from the maker's suggestions
    // (indexes 6 to 9). The template's rows follow them.
    EXPECT_EQ(plan.member_end, 6u);
    EXPECT_EQ(plan.maker_begin, 6u);
    EXPECT_EQ(plan.maker_end, 10u);
    // Here the second entry is an assembly and there are two entries with several part-number
    // rows.
    EXPECT_TRUE(plan.assembly);
    EXPECT_TRUE(plan.several);
    // The picture comes from the entry that has one; the first entry's image is empty.
    EXPECT_EQ(plan.picture, "/media/a.bmp");
}

TEST(MpnRows, AssemblyRowNeedsTwoPartNumberRows)
{
    // Nothing remembered, so no row is ticked in any of these plans.
    specmap specifics;
    // One part-number row: no assembly row although the entry is an assembly.
    EXPECT_EQ(labels(plan_mpn_rows({entry({variation("", "16100")}, {}, true)}, nlohmann::json::array(), {}, specifics)),
              (std::vector<std::string>{"MPN - : 16100"}));
    // A maker's suggestion makes the second.
    const auto two = plan_mpn_rows({entry({variation("", "16100")}, {}, true)},
                                   nlohmann::json::parse(R"([{"number":"16101","name":"Kit"}])"), {}, specifics);
    // The suggestion 16101 becomes a second part-number row, which is enough for the assembly row
    // to appear last.
    EXPECT_EQ(labels(two).back(), "Assembly: Yes");
    // The template's "Assembly" specific marks the part as one too.
    const auto from_template =
        plan_mpn_rows({entry({variation("A", "1"), variation("B", "2")})}, nlohmann::json::array(),
                      {{"Assembly", "Yes", 0}}, specifics);
    // The entry is not an assembly itself, but two variations give two number rows and the
    // template's Assembly specific supplies the row.
    EXPECT_EQ(labels(from_template).back(), "Assembly: Yes");
}

TEST(MpnRows, EarlierChoicesTickTheirRows)
{
    const std::vector<mpnentry> entries = {
        entry({variation("Caliper", "C-1", "C-0"), variation("Bracket", "B-1")}, {{"Brand", "Tokico", 1}}, true)};
    const nlohmann::json suggestions = nlohmann::json::parse(R"([{"number":"S-1","name":"Kit","retail_price":"5"}])");
    // These are the specifics as an earlier Next left them. The list holds the old number C-0, a
    // maker's number and an escaped number that matches no row.
    specmap specifics = {
        {"Manufacturer Part Number", "C-0;S-1;X\\;9;"},   // the old number ticks its variation
        {"Manufacturer Part Name", "Caliper,S-1"},
        {"Brand", "Other"},                               // names alone are compared
        {"Retail Price", "5"},
        {"Assembly", "Yes"},
        {"Color", "Black"},
    };
    const mpnrowplan plan = plan_mpn_rows(entries, suggestions, {}, specifics);
    // C-0 ticks Caliper, while B-1 is absent so Bracket stays unticked. Brand is ticked although
    // its value differs. The unmatched X;9 becomes a remembered row at the end, labelled with its
    // unescaped number.
    EXPECT_EQ(labels(plan), (std::vector<std::string>{"MPN - Caliper: C-1 *", "MPN - Bracket: B-1", "Brand: Tokico *",
                                                       "MPN - Kit: S-1 *", "Retail Price: 5 *", "Assembly: Yes *",
                                                       "MPN: X;9 *"}));
    // What the rows took is gone; the rest becomes rows of the grid.
    EXPECT_EQ(specifics, (specmap{{"Color", "Black"}}));

    // A remembered specific ticks the row with its value when there is one,
    // else the first row of its name.
    const std::vector<mpnentry> two_brands = {
        entry({}, {{"Brand", "Tokico", 1}, {"Brand", "Nissin", 1}, {"Side", "Left", 1}, {"Side", "Right", 1}})};
    // Nissin matches a value, so that row is ticked. "Both" matches neither Side row, so the first
    // Side row is ticked.
    specmap brands = {{"Brand", "Nissin"}, {"Side", "Both"}};
    EXPECT_EQ(labels(plan_mpn_rows(two_brands, nlohmann::json::array(), {}, brands)),
              (std::vector<std::string>{"Brand: Tokico", "Brand: Nissin *", "Side: Left *", "Side: Right"}));
    EXPECT_TRUE(brands.empty());

    // A name list that the ticked rows do not account for stays.
    specmap partly = {{"Manufacturer Part Number", "C-1"}, {"Manufacturer Part Name", "Caliper,Bracket"}};
    // C-1 ticks Caliper and the number list is consumed. Bracket is unticked, so the name list
    // cannot be rebuilt from the ticks and is kept.
    plan_mpn_rows(entries, nlohmann::json::array(), {}, partly);
    EXPECT_EQ(partly, (specmap{{"Manufacturer Part Name", "Caliper,Bracket"}}));
}

TEST(MpnRows, NothingChosen)
{
    specmap specifics;
    const mpnrowplan plan = plan_mpn_rows({entry({variation("Left", "L-1")})}, nlohmann::json::array(), {}, specifics);
    // With no ticks no numbers are returned, yet the number specific is still written, as an empty
    // string.
    EXPECT_TRUE(collect_choices(plan.rows, all(plan.rows.size(), false), {}, specifics).empty());
    EXPECT_EQ(specifics, (specmap{{"Manufacturer Part Number", ""}}));
}

TEST(MpnRows, ChosenNumbersNamesAndSpecifics)
{
    const std::vector<mpnentry> entries = {
        entry({variation("Caliper", "C-1", "C-0"), variation("Bracket", "B-1")}, {{"Brand", "Tokico", 1}}, true)};
    const nlohmann::json suggestions = nlohmann::json::parse(R"([{"number":"S-1","name":"Kit","retail_price":"5"}])");
    specmap specifics;
    const mpnrowplan plan =
        plan_mpn_rows(entries, suggestions, {{"Placement on Vehicle", "Front", 0}}, specifics);
    ASSERT_EQ(plan.rows.size(), 7u);   // C-1, B-1, Brand, S-1, Retail Price, Placement, Assembly
    // The typed G-7 joins the chosen numbers, and Color passes through. A row with an empty value
    // or an empty name adds nothing.
    const std::vector<gridrow> grid = {{"Color", "Black"},
                                       {"Manufacturer Part Number", "G-7"},
                                       {"Finish", ""},
                                       {"", "Orphan value"}};
    const auto chosen = collect_choices(plan.rows, all(plan.rows.size(), true), grid, specifics);
    EXPECT_EQ(texts(chosen), (std::vector<std::string>{"B-1", "C-1", "G-7", "S-1"}));
    // The number list also carries the old number C-0 and is sorted. The name list follows row
    // order and takes the maker's number S-1 instead of its name "Kit". The typed G-7 adds no
    // name.
    EXPECT_EQ(specifics, (specmap{{"Assembly", "Yes"},
                                  {"Brand", "Tokico"},
                                  {"Color", "Black"},
                                  {"Manufacturer Part Name", "Caliper,Bracket,S-1"},
                                  {"Manufacturer Part Number", "B-1;C-0;C-1;G-7;S-1"},
                                  {"Placement on Vehicle", "Front"},
                                  {"Retail Price", "5"}}));
}

TEST(MpnRows, PartNameStaysUnderSixtyFiveCharacters)
{
    const std::string thirty(30, 'n');
    const std::vector<mpnentry> entries = {entry({variation("Caliper", "1"), variation("Bracket", "2"),
                                                  variation(thirty.c_str(), "3"), variation(("x" + thirty).c_str(), "4"),
                                                  variation("Pin", "5")})};
    specmap specifics;
    const mpnrowplan plan = plan_mpn_rows(entries, nlohmann::json::array(), {}, specifics);
    collect_choices(plan.rows, all(plan.rows.size(), true), {}, specifics);
    // "Caliper,Bracket" (15) + 30 + 1 = 46 fits; 31 more would reach 78; "Pin" still fits.
    EXPECT_EQ(specifics["Manufacturer Part Name"], "Caliper,Bracket," + thirty + ",Pin");

    // A second collection without emptying the map appends the names again.
    specmap twice;
    const mpnrowplan two = plan_mpn_rows({entry({variation("Caliper", "1"), variation("Bracket", "2")})},
                                         nlohmann::json::array(), {}, twice);
    collect_choices(two.rows, all(2, true), {}, twice);
    collect_choices(two.rows, all(2, true), {}, twice);
    // Collecting does not remove names already in the list, so repeats are appended rather than
    // merged.
    EXPECT_EQ(twice["Manufacturer Part Name"], "Caliper,Bracket,Caliper,Bracket");
}

TEST(MpnRows, LongNumberListsMoveOldNumbersToCompatible)
{
    const std::string a(20, 'A'), b(20, 'B'), old_a(20, 'a');
    // Chosen and old together under 66 characters: all in one list.
    {
        specmap specifics;
        const auto plan = plan_mpn_rows({entry({variation("x", a.c_str(), old_a.c_str())})}, nlohmann::json::array(),
                                        {}, specifics);
        collect_choices(plan.rows, all(plan.rows.size(), true), {}, specifics);
        // 20 + 1 + 20 = 41 characters, well under the limit, so the old number stays beside the
        // chosen one.
        EXPECT_EQ(specifics["Manufacturer Part Number"], a + ";" + old_a);
        EXPECT_EQ(specifics.count("Compatible MPN"), 0u);
    }
    // 20 * 4 + 3 = 83 characters: the old numbers move.
    {
        const std::string old_b(20, 'b');
        specmap specifics;
        const auto plan = plan_mpn_rows({entry({variation("x", a.c_str(), old_a.c_str()),
                                                variation("y", b.c_str(), old_b.c_str())})},
                                        nlohmann::json::array(), {}, specifics);
        collect_choices(plan.rows, all(plan.rows.size(), true), {}, specifics);
        EXPECT_EQ(specifics["Manufacturer Part Number"], a + ";" + b);
        // Only the chosen numbers (41 characters) stay in the part-number list. The old ones move
        // to their own list with the same separator.
        EXPECT_EQ(specifics["Compatible MPN"], old_a + ";" + old_b);
    }
}

TEST(MpnRows, EveryTickReadsItsOwnRow)
{
    // Two suggestions with the same retail price make one price row, and a
    // template specific already shown by a member makes none: the ticks after
    // them still belong to their own rows.
    const std::vector<mpnentry> entries = {entry({variation("Left", "L-1")}, {{"Type", "Caliper", 1}})};
    const nlohmann::json suggestions = nlohmann::json::parse(R"([
        {"number":"S-1","name":"A","retail_price":"10"},
        {"number":"S-2","name":"B","retail_price":"10"}])");
    specmap specifics;
    // The template's Type is dropped because the member already shows it, and the two equal prices
    // share one row. That leaves six rows.
    const mpnrowplan plan = plan_mpn_rows(entries, suggestions, {{"Type", "Caliper", 0}, {"Side", "Left", 0}}, specifics);
    ASSERT_EQ(labels(plan), (std::vector<std::string>{"MPN - Left: L-1", "Type: Caliper", "MPN - A: S-1",
                                                       "Retail Price: 10", "MPN - B: S-2", "Side: Left"}));
    // Only the last two rows, S-2 and Side, are ticked.
    std::vector<bool> ticked = {false, false, false, false, true, true};
    const auto chosen = collect_choices(plan.rows, ticked, {}, specifics);
    EXPECT_EQ(texts(chosen), (std::vector<std::string>{"S-2"}));
    // The price row is unticked, so no Retail Price is written. Side comes from its own tick even
    // though rows before it were merged or dropped.
    EXPECT_EQ(specifics, (specmap{{"Manufacturer Part Name", "S-2"},
                                  {"Manufacturer Part Number", "S-2"},
                                  {"Side", "Left"}}));
}

// Next collects the ticked rows into the specifics; Back builds the rows from
// them again; Next again must give the same specifics and numbers, whatever
// was ticked: no old number comes back as a row of its own, nothing is added.
TEST(MpnRows, NextBackNextKeepsWhatWasChosen)
{
    // This is one assembly entry whose Left variation has an old number, so collecting adds the
    // old number beside the chosen one.
    const std::vector<mpnentry> entries = {
        entry({variation("Left", "45150-MEE-013", "45150-MEE-003"), variation("Right", "45100-MEE-013")},
              {{"Brand", "Tokico", 0}}, true),
    };
    // The suggestions go through the same cleaning as a server reply before they make rows.
    const nlohmann::json suggestions = clean_suggestions(nlohmann::json::parse(
        R"([{"number":"45150-MEE-023","name":"Front Left","retail_price":"289.99"},{"number":"45100-MEE-023","name":"Front Right"}])"));
    const std::vector<specific> from_template = {{"Type", "Caliper", 0}};
    struct choice {
        const char* what;
        std::vector<size_t> ticked;   // row indexes of the first plan
        std::vector<gridrow> grid;
    };
    // The first plan's rows are Left, Right, Brand, Front Left's number, its price, Front Right's
    // number, the template's Type and Assembly. That gives indexes 0 to 7.
    const std::vector<choice> choices = {
        {"a member's number with an old number", {0}, {}},
        {"both members' numbers", {0, 1}, {}},
        {"a maker's number and its price", {3, 4}, {}},
        {"numbers of both sections and a specific", {0, 2, 3, 6}, {}},
        {"a typed part number", {1}, {{"Manufacturer Part Number", "X-1"}}},
        {"everything", {0, 1, 2, 3, 4, 5, 6, 7}, {{"Color", "Red"}}},
    };
    for (const choice& c : choices) {
        specmap specifics;
        mpnrowplan plan = plan_mpn_rows(entries, suggestions, from_template, specifics);
        std::vector<bool> ticked(plan.rows.size(), false);
        for (size_t i : c.ticked) {
            // This stops the case before indexing past a plan shorter than the case assumes.
            ASSERT_LT(i, ticked.size()) << c.what;
            ticked[i] = true;
        }
        const std::set<wxString> first = collect_choices(plan.rows, ticked, c.grid, specifics);
        const specmap after_next = specifics;

        // Each round starts again from what the first Next left. The second round checks that
        // rebuilding and collecting give the same result again from the same input.
        for (int round = 0; round < 2; ++round) {
            // Back: the page is built from what Next left; the grid shows
            // what no row took.
            specmap back = after_next;
            // Rebuilding removes from back what the rows took, so only the leftovers become grid
            // rows.
            plan = plan_mpn_rows(entries, suggestions, from_template, back);
            std::vector<bool> again;
            for (const mpnrow& r : plan.rows) {
                // A typed number has no row of its own but this one.
                if (r.what == mpnrow::kind::remembered) {
                    EXPECT_EQ(r.number, "X-1") << c.what;
                }
                again.push_back(r.ticked);
            }
            std::vector<gridrow> grid;
            for (const auto& [name, value] : back)
                grid.push_back({name, value});
            // Next starts from an empty map, as the first collection did.
            specmap next;
            EXPECT_EQ(collect_choices(plan.rows, again, grid, next), first) << c.what;
            EXPECT_EQ(next, after_next) << c.what;
        }
    }
}
