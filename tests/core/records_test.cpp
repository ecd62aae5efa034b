/*
 * Checks the identity hashes and display texts of models, parts and tags. A model's year and model
 * texts come from its ranges, and its hash sums the hashes of make, title, years text and the
 * builtin flag. Parts and tags likewise hash only some fields, so other edits leave identity and
 * equality unchanged. Ranges are reached by index so a held reference survives the vector growing.
 */
#include "core/identityhash.h"
#include "support/modelline.h"
#include "core/model.h"
#include "core/part.h"
#include "core/tag.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

}

TEST(IdentityHash, IsFnv1aOfTheUtf8Bytes)
{
    EXPECT_EQ(identity_hash(wxString()), 0x811c9dc5u);
    EXPECT_EQ(identity_hash(wxString("a")), 0xe40c292cu);
    EXPECT_EQ(identity_hash(wxString("foobar")), 0xbf9cf968u);
    // Non-ASCII text hashes its UTF-8 form.
    EXPECT_EQ(identity_hash(wxString::FromUTF8("Citro\xc3\xabn")), identity_hash(std::string_view("Citro\xc3\xabn")));
}

TEST(ModelTexts, YearsAndModelsTexts)
{
    struct row {
        std::vector<modelrange> ranges;
        std::string years;
        std::string models;
    };
    // Years are joined with '/', a one-year range gives one year, and others give first-last.
    // Model text joins name and submodel with a space and drops a "--" submodel. A range with an
    // empty name still gives its years but adds no model, as in "1998/2001-2002" with only "B".
    const row rows[] = {
        {{model_line("CBR600RR", "", 2005, 2005)}, "2005", "CBR600RR"},
        {{model_line("CBR600RR", "", 2005, 2009)}, "2005-2009", "CBR600RR"},
        {{model_line("A", "--", 2005, 2005), model_line("B", "C", 2005, 2009)}, "2005/2005-2009", "A/B C"},
        {{model_line("", "", 1998, 1998), model_line("B", "", 2001, 2002)}, "1998/2001-2002", "B"},
        {{model_line("", "", 0, 0), model_line("", "", 0, 0), model_line("X", "ABS", 2010, 2012)}, "0/0/2010-2012", "X ABS"},
        {{model_line("F-150", "Lariat", 2009, 2014), model_line("F-150", "XLT", 2009, 2014)}, "2009-2014/2009-2014",
         "F-150 Lariat/F-150 XLT"},
        {{}, "", ""},
    };
    for (const auto& r : rows) {
        model m;
        m.ranges = r.ranges;
        EXPECT_EQ(m.years_text(), wxString(r.years));
        EXPECT_EQ(m.models_text(), r.models);
    }
}

TEST(ModelTexts, YearsCoverEveryRangeOnce)
{
    model m;
    // A and B overlap, so 2006 and 2007 appear once. C runs backwards from 2012 to 2010 and adds
    // nothing.
    m.ranges = {model_line("A", "", 2005, 2007), model_line("B", "", 2006, 2008), model_line("C", "", 2012, 2010)};
    EXPECT_EQ(m.years(), (std::set<int>{2005, 2006, 2007, 2008}));
    // Years beyond the model years are never listed.
    m.ranges = {model_line("A", "", 2099, 2147483647)};
    // The range up to the largest int is cut at 2100, so only two years come out.
    EXPECT_EQ(m.years(), (std::set<int>{2099, 2100}));
}

TEST(ModelIdentity, HashOfMakeTitleYearsAndBuiltin)
{
    model m;
    m.make = "Honda";
    m.title = "Honda CBR";
    // With no ranges the third term equals identity_hash of an empty text, as the first test
    // asserts, and builtin false adds 0.
    EXPECT_EQ(m.hash(), identity_hash(wxString("Honda")) + identity_hash(wxString("Honda CBR")) + 0x811c9dc5u);
    m.builtin = true;
    m.ranges = {model_line("A", "", 2005, 2005), model_line("B", "", 2005, 2009)};
    const std::uint32_t h = m.hash();
    // The two ranges give the years text "2005/2005-2009", and builtin true adds 1.
    EXPECT_EQ(h, identity_hash(wxString("Honda")) + identity_hash(wxString("Honda CBR")) +
                     identity_hash(wxString("2005/2005-2009")) + 1u);
    // Names, submodels, keywords and flags other than builtin are not part of the identity.
    model same = m;
    same.ranges[0].name = "Other";
    same.ranges[1].submodel = "ABS";
    same.keywords = "cbr";
    same.hidden = true;
    same.vehicle_type = "Sportbike";
    same.from_database = true;
    EXPECT_EQ(same.hash(), h);
    model other = m;
    other.ranges[1].lastyear = 2010;
    // Moving B's last year to 2010 changes the years text to "2005/2005-2010", and so the hash.
    EXPECT_NE(other.hash(), h);
}

TEST(ModelRanges, IndexReferencesStayValid)
{
    model m;
    m.ranges = {model_line("A", "", 2005, 2005)};
    // An index, not a pointer, so the 100 push_backs that reallocate the vector cannot leave it
    // dangling.
    range_index current = 0;
    for (int i = 0; i < 100; ++i)
        m.ranges.push_back(model_line("B", "", 2000 + i, 2000 + i));   // reallocates
    ASSERT_NE(m.range_at(current), nullptr);
    EXPECT_EQ(m.range_at(current)->name, "A");
    EXPECT_EQ(m.range_at(std::nullopt), nullptr);
    // The vector holds 101 ranges, so index 101 is one past the end.
    EXPECT_EQ(m.range_at(101), nullptr);
    m.ranges.clear();
    EXPECT_EQ(m.range_at(current), nullptr);
}

TEST(PartIdentity, DefaultsAndIdentityFields)
{
    part p;
    EXPECT_EQ(p.equation, "avg");
    EXPECT_TRUE(p.domestic.flat);
    EXPECT_FALSE(p.international.flat);
    EXPECT_EQ(p.id, 0);
    EXPECT_TRUE(p.specifics_json.is_null());

    p.title = "Fuel Tank";
    p.group = "Body";
    p.listing_title = "Gas Tank";
    p.category = "35593";
    part q = p;
    q.min_price = 10_usd;
    q.max_price = 99_usd;
    q.hidden = true;
    q.domestic.options.push_back({4.5_usd, "USPSPriority", {}, {}});
    q.weight_major = 12;
    q.id = 7;
    // Prices, hidden, shipping options, weight and id all lie outside the identity, so both the
    // hash and operator== ignore them.
    EXPECT_EQ(p.hash(), q.hash());
    EXPECT_TRUE(p == q);

    auto changed = [&](auto change) {
        part c = p;
        change(c);
        return c.hash() != p.hash() && !(c == p);
    };
    EXPECT_TRUE(changed([](part& c) { c.title = "Fuel tank"; }));
    EXPECT_TRUE(changed([](part& c) { c.group = "Engine"; }));
    EXPECT_TRUE(changed([](part& c) { c.listing_title = "Tank"; }));
    EXPECT_TRUE(changed([](part& c) { c.category = "35594"; }));
    EXPECT_TRUE(changed([](part& c) { c.builtin = true; }));
}

TEST(PartGroups, SplitsTheGroupList)
{
    part p;
    EXPECT_TRUE(p.get_groups().empty());
    // Commas split groups and surrounding spaces are trimmed. A backslash keeps a comma inside a
    // group, and "*" stays as a group of its own.
    p.group = " Body , Engine\\,Top,*";
    wxArrayString groups = p.get_groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], "Body");
    EXPECT_EQ(groups[1], "Engine,Top");
    EXPECT_EQ(groups[2], "*");
}

TEST(PartOrder, ByLowerCasedTitle)
{
    std::vector<part> parts(4);
    parts[0].title = "Banana";
    parts[1].title = "apple";
    parts[2].title = "Cherry";
    parts[3].title = wxString::FromUTF8("\xc3\x89tui");   // É sorts after ASCII letters
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(parts[0].title, "apple");
    EXPECT_EQ(parts[1].title, "Banana");
    EXPECT_EQ(parts[2].title, "Cherry");
    // The ordering is strict: a part is never less than itself.
    EXPECT_FALSE(parts[1] < parts[1]);
}

TEST(TagIdentity, DefaultsAndIdentityFields)
{
    tag t;
    EXPECT_EQ(t.condition, "Used");
    EXPECT_EQ(t.order, 0);
    t.title = "Left";
    t.group = "Body";
    EXPECT_EQ(t.hash(), identity_hash(wxString("Left")) + identity_hash(wxString("Body")));
    tag u = t;
    u.description = "x";
    u.condition = "For parts or not working";
    u.order = 1;
    u.hidden = true;
    EXPECT_EQ(u.hash(), t.hash());
    u.builtin = true;
    // Builtin adds exactly 1 to the sum of the title and group hashes.
    EXPECT_EQ(u.hash(), t.hash() + 1);
}
