#include "core/settings.h"
#include "ebay/storecategories.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_TRUE(get_store().empty());
    EXPECT_TRUE(load_store_categories().empty());

    set_store(testing_support::read_file(PARTWRIGHT_FIXTURES_DIR "/ebay/trading/GetStore.xml"));
    const auto categories = load_store_categories();
    const std::map<wxString, std::string> expected = {
        {"Body Panels", "38861433010"},
        {"Body Panels > Fenders", "38861434010"},
        {"Body Panels > Hoods", "38861435010"},
        {"Brakes", "38861427010"},
        {"Brakes > Calipers", "38861429010"},
        {"Brakes > Pads & Shoes", "38861428010"},
        {"Brakes > Rotors", "38861430010"},
        {"Brakes > Rotors > Front", "38861431010"},
        {"Brakes > Rotors > Rear", "38861432010"},
        {"Motorcycle Parts", "38861436010"},
        {"Motorcycle Parts > Brakes", "38861439010"},
        {"Motorcycle Parts > Exhaust", "38861438010"},
        {"Motorcycle Parts > Fenders", "38861437010"},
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
    const std::map<wxString, std::string> expected = {{"Engine", "4"}, {"Engine > Pistons", "2"}, {"Wheels", "3"}};
    EXPECT_EQ(load_store_categories(), expected);
}

TEST(StoreCategories, UnreadableStoresThrow)
{
    testing_support::temp_home home;
    store("<CategoryID>9</CategoryID>");
    EXPECT_THROW(load_store_categories(), std::runtime_error);
    set_store("<GetStoreResponse><Store>");
    EXPECT_THROW(load_store_categories(), std::runtime_error);
}
