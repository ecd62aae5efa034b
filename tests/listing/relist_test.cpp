// Listing again from a history record: the values read back and the texts
// they give the price boxes.
#include "core/settings.h"
#include "listing/relist.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

TEST(Relist, CentsShowAsDollars)
{
    const std::vector<std::pair<int, const char*>> table = {
        {1999, "19.99"}, {2000, "20"}, {5, "0.05"}, {0, "0"}, {123456789, "1234567.89"}};
    for (const auto& [cents, text] : table)
        EXPECT_EQ(cents_text(cents), text) << cents;
}

TEST(Relist, BuyItNowPriceGoesToItsBoxOrToThePriceBox)
{
    relist_record r;
    r.bin_price = 1999;
    r.start_price = 995;
    const relist_prices with_box = relist_price_texts(r, true);
    EXPECT_EQ(with_box.price, "9.95");
    EXPECT_EQ(with_box.buy_it_now, "19.99");
    const relist_prices without_box = relist_price_texts(r, false);
    EXPECT_EQ(without_box.price, "19.99");
    EXPECT_EQ(without_box.buy_it_now, "");
}

TEST(Relist, RecordReadsBackWithMissingValuesEmptyOrZero)
{
    testing_support::temp_home home;
    const std::string key = "History\\1700000000";
    write_registry_string(key, "/photos/a;b.jpg;/photos/c\\;d.jpg", "images");
    write_registry_string(key, "CBR600RR", "model");
    write_registry_string(key, "2007-2012", "years");
    write_registry_string(key, "Fuel Tank", "part");
    write_registry_dword(key, "bin price", 1999);
    write_registry_dword(key, "domestic flat", 1);
    write_registry_string(key, "UPSGround", "domestic service");

    const relist_record r = read_relist_record("1700000000");
    EXPECT_EQ(r.model, "CBR600RR");
    EXPECT_EQ(r.years, "2007-2012");
    EXPECT_EQ(r.part, "Fuel Tank");
    EXPECT_EQ(r.bin_price, 1999);
    EXPECT_EQ(r.domestic_flat, 1);
    EXPECT_EQ(r.domestic_service, "UPSGround");
    EXPECT_EQ(r.title, "");
    EXPECT_EQ(r.start_price, 0);
    EXPECT_EQ(r.international_service, "");
    EXPECT_EQ(relist_pictures(r), (std::vector<wxString>{"/photos/a", "b.jpg", "/photos/c;d.jpg"}));

    EXPECT_TRUE(relist_pictures(read_relist_record("1")).empty());
}
