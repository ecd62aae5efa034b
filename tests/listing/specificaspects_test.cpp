// The names and values the specifics rows offer, and the aspects they keep.
#include "listing/specificaspects.h"

#include <gtest/gtest.h>

namespace {

// Converts each entry to UTF-8 so that lists compare as plain strings.
std::vector<std::string> texts(const wxArrayString& list)
{
    std::vector<std::string> out;
    for (const wxString& s : list)
        out.push_back(s.utf8_string());
    return out;
}

// Four names, "Features" with no values, for the choice tests below.
const ebay::aspectmap aspects = {
    {"Placement on Vehicle", {"Front", "Rear"}},
    {"Brand", {"Tokico", "Nissin"}},
    {"Country/Region of Manufacture", {"Japan"}},
    {"Features", {}},
};

}

TEST(SpecificAspects, NamesInOrderThenAssemblyAndRetailPrice)
{
    // Names come in the map's sorted order, then "Assembly" and "Retail Price" follow, even when
    // no aspects are known.
    EXPECT_EQ(texts(aspect_name_choices(aspects)),
              (std::vector<std::string>{"Brand", "Country/Region of Manufacture", "Features", "Placement on Vehicle",
                                        "Assembly", "Retail Price"}));
    EXPECT_EQ(texts(aspect_name_choices({})), (std::vector<std::string>{"Assembly", "Retail Price"}));
}

TEST(SpecificAspects, ValuesOfAName)
{
    // "Assembly" offers only "Yes", whether aspects are known or not. A known name with no values
    // gives an empty list, while a name in another case and "Retail Price" give no list.
    EXPECT_EQ(texts(*aspect_value_choices(aspects, "Assembly")), (std::vector<std::string>{"Yes"}));
    EXPECT_EQ(texts(*aspect_value_choices({}, "Assembly")), (std::vector<std::string>{"Yes"}));
    EXPECT_EQ(texts(*aspect_value_choices(aspects, "Brand")), (std::vector<std::string>{"Tokico", "Nissin"}));
    EXPECT_TRUE(aspect_value_choices(aspects, "Features")->empty());
    EXPECT_FALSE(aspect_value_choices(aspects, "brand").has_value());       // exact names only
    EXPECT_FALSE(aspect_value_choices(aspects, "Retail Price").has_value());
}

TEST(SpecificAspects, AnEmptyAnswerNeverReplacesKeptAspects)
{
    // The store outlives a single test, so it is cleared before and after.
    forget_specific_aspects();
    store_specific_aspects("177945", {});
    EXPECT_TRUE(specific_aspects("177945").empty());
    store_specific_aspects("177945", aspects);
    store_specific_aspects("177945", {});   // a request still pending answers empty
    EXPECT_EQ(specific_aspects("177945"), aspects);
    store_specific_aspects("177945", {{"Brand", {"Brembo"}}});   // a real answer replaces
    EXPECT_EQ(specific_aspects("177945").size(), 1u);
    // Each category keeps its own aspects.
    EXPECT_TRUE(specific_aspects("35585").empty());
    forget_specific_aspects();
}
