/*
 * Tests load_store_categories, which reads the stored GetStore reply and maps each custom store
 * category's path to its id. A path is the category names from the top down, joined by " > ".
 * Missing store data gives an empty map, unreadable data throws std::runtime_error, and nesting is
 * capped at 16 levels.
 */
#include "core/settings.h"
#include "ebay/storecategories.h"
#include "support/ebayreplies.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

// Wraps the given CustomCategories XML in a successful GetStore reply whose store has a name, so
// the tests can check that the name never enters a path.
void store(const std::string& categories)
{
    set_store(R"(<?xml version="1.0" encoding="UTF-8"?>
<GetStoreResponse xmlns="urn:ebay:apis:eBLBaseComponents"><Ack>Success</Ack><Store><Name>My Store</Name>
<CustomCategories>)" + categories + "</CustomCategories></Store></GetStoreResponse>");
}

}

TEST(StoreCategories, PathsToIds)
{
    testing_support::temp_home home;
    // With nothing stored, loading yields an empty map rather than throwing.
    EXPECT_TRUE(get_store().empty());
    EXPECT_TRUE(load_store_categories().empty());

    set_store(testing_support::ebay_reply("trading/GetStore.xml"));
    const auto categories = load_store_categories();
    // Children are listed under their parent's full path, and deeper levels add one more " > "
    // each.
    const std::map<wxString, std::string> expected = {
        {"Body Panels", "41207433010"},
        {"Body Panels > Fenders", "41207434010"},
        {"Body Panels > Hoods", "41207435010"},
        {"Brakes", "41207427010"},
        {"Brakes > Calipers", "41207429010"},
        {"Brakes > Pads & Shoes", "41207428010"},
        {"Brakes > Rotors", "41207430010"},
        {"Brakes > Rotors > Front", "41207431010"},
        {"Brakes > Rotors > Rear", "41207432010"},
        {"Motorcycle Parts", "41207436010"},
        {"Motorcycle Parts > Brakes", "41207439010"},
        {"Motorcycle Parts > Exhaust", "41207438010"},
        {"Motorcycle Parts > Fenders", "41207437010"},
        {"Other", "1"},
    };
    EXPECT_EQ(categories, expected);
}

TEST(StoreCategories, SamePathKeepsTheLaterIdAndTheStoreNameStaysOut)
{
    testing_support::temp_home home;
    store("<CustomCategory><CategoryID>1</CategoryID><Name>Engine</Name>"
          "<ChildCategory><CategoryID>2</CategoryID><Name>Pistons</Name></ChildCategory></CustomCategory>"
          "<CustomCategory><CategoryID>3</CategoryID><Name>Wheels</Name></CustomCategory>"
          "<CustomCategory><CategoryID>4</CategoryID><Name>Engine</Name></CustomCategory>");
    // The second "Engine" replaces the first one's id, 1 becomes 4, yet "Engine > Pistons" from
    // the first stays.
    const std::map<wxString, std::string> expected = {{"Engine", "4"}, {"Engine > Pistons", "2"}, {"Wheels", "3"}};
    EXPECT_EQ(load_store_categories(), expected);
}

TEST(StoreCategories, UnreadableStoresThrow)
{
    testing_support::temp_home home;
    // A CategoryID outside any CustomCategory is unreadable, and so is truncated XML.
    store("<CategoryID>9</CategoryID>");
    EXPECT_THROW(load_store_categories(), std::runtime_error);
    set_store("<GetStoreResponse><Store>");
    EXPECT_THROW(load_store_categories(), std::runtime_error);
}

TEST(StoreCategories, StoresNestedFarDeeperThanEbayAllowsAreRefused)
{
    testing_support::temp_home home;
    auto nested = [](int levels) {
        std::string open, close;
        for (int i = 1; i <= levels; ++i) {
            open += "<ChildCategory><Name>L" + std::to_string(i) + "</Name>";
            close += "</ChildCategory>";
        }
        // Only the innermost level has an id, so the map gets a single entry whose path names
        // every level.
        return "<CustomCategory><Name>Top</Name>" + open + "<CategoryID>7</CategoryID>" + close + "</CustomCategory>";
    };
    store(nested(15));   // sixteen levels with the top one
    const auto categories = load_store_categories();
    ASSERT_EQ(categories.size(), 1u);
    // Sixteen levels join with fifteen separators.
    EXPECT_EQ(categories.begin()->first.Freq('>'), 15u);
    store(nested(16));
    try {
        load_store_categories();
        FAIL() << "seventeen levels were read";
    } catch (const std::runtime_error& e) {
        // The message names the category id and the limit of 16.
        EXPECT_STREQ(e.what(), "Store category 7 is nested more than 16 levels deep");
    }
    store(nested(20000));   // its path once grew with the square of the depth
    // A very deep store is also refused, by the same depth check, before its path is built in
    // full.
    EXPECT_THROW(load_store_categories(), std::runtime_error);
}
