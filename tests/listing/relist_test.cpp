// Listing again from a history record: the texts its prices give the price
// boxes.
#include "listing/relist.h"
#include "settings/historyrecords.h"

#include <gtest/gtest.h>

TEST(Relist, CentsShowAsDollars)
{
    // cents_text drops the decimals of whole dollars, showing 2000 as "20" and 0 as "0", but
    // otherwise shows two digits, as in 5 shown as "0.05".
    const std::vector<std::pair<int, const char*>> table = {
        {1999, "19.99"}, {2000, "20"}, {5, "0.05"}, {0, "0"}, {123456789, "1234567.89"}};
    for (const auto& [cents, text] : table)
        EXPECT_EQ(cents_text(cents), text) << cents;
}

TEST(Relist, BuyItNowPriceGoesToItsBoxOrToThePriceBox)
{
    history_listing r;
    r.bin_price = 1999;
    r.start_price = 995;
    // With a Buy It Now box, the start price fills Price. Without one, the Buy It Now price moves
    // to Price and the box text is empty.
    const relist_prices with_box = relist_price_texts(r, true);
    EXPECT_EQ(with_box.price, "9.95");
    EXPECT_EQ(with_box.buy_it_now, "19.99");
    const relist_prices without_box = relist_price_texts(r, false);
    EXPECT_EQ(without_box.price, "19.99");
    EXPECT_EQ(without_box.buy_it_now, "");
}
