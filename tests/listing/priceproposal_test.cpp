// The price proposed from a sold listing of the research lists.
#include "listing/priceproposal.h"

#include <gtest/gtest.h>

TEST(PriceProposal, Examples)
{
    struct {
        unsigned cents;
        const char* rate;
        const char* price;
        const char* expected_price;
        const char* expected_bin;
    } rows[] = {
        {500, "1", "4.99", "3.99", "5.985"},          // (5 - 1) * 0.95 = 3.8 -> 3, keeping .99
        {10000, "0", "49", "95", "142.5"},
        {10000, "12.50", "0.5", "83.5", "125.25"},
        {10000, "12.50 (flat)", "0.5", "95.5", "143.25"},   // no amount: no rate
        {200000, "$1,020", "0", "931", "1396.5"},          // (2000 - 1020) * 0.95, not (2000 - 1) * 0.95
        {2599, "", "", "24", "36"},                   // no rate, no price: 0
        {2599, "free", "abc", "24", "36"},
        {100, "5", "1.25", "-2.75", "-4.125"},        // (1 - 5) * 0.95 = -3.8 -> -3, plus .25
        {100, "5", "-1.25", "-3.25", "-4.875"},       // the fraction keeps its sign
    };
    for (const auto& r : rows) {
        const priceproposal p = propose_price(r.cents, r.rate, r.price);
        EXPECT_EQ(p.price, r.expected_price) << r.cents << " " << r.rate << " " << r.price;
        EXPECT_EQ(p.buy_it_now, r.expected_bin) << r.cents << " " << r.rate << " " << r.price;
    }
}

TEST(PriceProposal, BoxesReadAsMoney)
{
    struct {
        const char* text;
        double value;
    } rows[] = {{"4.99", 4.99}, {"  7", 7}, {"+2.5", 2.5}, {"-3", -3}, {"1,250", 1250}, {"$12.50", 12.5},
                {"12,50", 0},   {"1e3", 0}, {"", 0},       {"x1", 0},   {".5", 0.5},     {"nan", 0}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(amount_or_zero(r.text), r.value) << r.text;
}
