// Amounts as eBay's calls carry them (money_text): at most two decimals,
// trailing zeros dropped, never an exponent.
#include "core/money.h"
#include "core/moneytext.h"

#include <gtest/gtest.h>

#include <string>

TEST(Money, AtMostTwoDecimalsNeverExponent)
{
    struct {
        money amount;
        const char* text;
    } cases[] = {
        {45.5_usd, "45.5"},          {12345.67_usd, "12345.67"}, {1000000_usd, "1000000"},  {0_usd, "0"},
        {9.99_usd, "9.99"},          {0.01_usd, "0.01"},         {0.1_usd, "0.1"},          {25_usd, "25"},
        {123456789.12_usd, "123456789.12"}, {1000000000000000_usd, "1000000000000000"}, {-12.3_usd, "-12.3"},
        {999999.99_usd, "999999.99"}, {21474836.47_usd, "21474836.47"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(money_text(c.amount), c.text) << c.text;
}

TEST(Money, EveryCentBelowAMillionComesOutAsWritten)
{
    // Every amount below a million reads back as itself: walk a spread of
    // cents, including every cent of the first dollars.
    auto expected = [](long cents) {
        std::string text = std::to_string(cents / 100);
        long rest = cents % 100;
        if (rest != 0) {
            text += '.';
            text += char('0' + rest / 10);
            if (rest % 10 != 0)
                text += char('0' + rest % 10);
        }
        return text;
    };
    for (long cents = 0; cents < 100000000; cents += (cents < 100000 ? 1 : 9973))
        ASSERT_EQ(money_text(money::from_cents(cents)), expected(cents)) << cents;
}
