// The price proposed from a sold listing of the research lists.
#include "listing/priceproposal.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(PriceProposal, Examples)
{
    struct {
        std::int64_t cents;
        const char* rate;
        const char* price;
        const char* expected_price;
        const char* expected_bin;
    } rows[] = {
        {500, "1", "4.99", "3.99", "5.99"},           // (5 - 1) * 0.95 = 3.8 -> 3, keeping .99; 5.985 to the cent
        {10000, "0", "49", "95.00", "142.50"},
        {10000, "12.50", "0.5", "83.50", "125.25"},
        {10000, "12.50 (flat)", "0.5", "95.50", "143.25"},   // no amount: no rate
        {200000, "$1,020", "0", "931.00", "1396.50"},        // (2000 - 1020) * 0.95, not (2000 - 1) * 0.95
        {2599, "", "", "24.00", "36.00"},             // no rate, no price: 0
        {2599, "free", "abc", "24.00", "36.00"},
        {100, "5", "1.25", "-2.75", "-4.13"},         // (1 - 5) * 0.95 = -3.8 -> -3, plus .25
        {100, "5", "-1.25", "-3.25", "-4.88"},        // the fraction keeps its sign
        // Large totals keep every cent (a float held them to six digits).
        {2147483647, "0", "0.67", "20401094.67", "30601642.01"},
        // A sold total beyond 32 bits of cents (a row of eBay's offers holds
        // more than any box takes) is not wrapped round.
        {5000000000, "0", "0.67", "47500000.67", "71250001.01"},
        {1234567, "0", "0.67", "11728.67", "17593.01"},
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
        money value;
    } rows[] = {{"4.99", 4.99_usd}, {"  7", 7_usd}, {"+2.5", 2.5_usd}, {"-3", -3.0_usd}, {"1,250", 1250_usd},
                {"$12.50", 12.5_usd}, {"12,50", {}}, {"1e3", {}}, {"", {}}, {"x1", {}}, {".5", 0.5_usd},
                {"nan", {}}, {"21474836.47", 21474836.47_usd}};
    for (const auto& r : rows)
        EXPECT_EQ(amount_or_zero(r.text), r.value) << r.text;
}
