#include "ebay/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Money, AtMostTwoDecimalsNeverExponent)
{
    struct {
        double amount;
        const char* text;
    } cases[] = {
        {45.5, "45.5"},          {12345.67, "12345.67"}, {1000000, "1000000"},  {0, "0"},
        {9.99, "9.99"},          {19.999, "20"},         {0.005, "0.01"},       {0.004, "0"},
        {123456789.12, "123456789.12"}, {1e15, "1000000000000000"}, {-0.001, "0"}, {-12.3, "-12.3"},
        {999999.99, "999999.99"}, {25, "25"},            {0.1, "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ebay::format_money(c.amount), c.text) << c.amount;
}

TEST(Money, FloatsKeepTheirCents)
{
    // Shipping rates and fees are floats: 0.35f is 0.3499999940... as a double.
    EXPECT_EQ(ebay::format_money(0.35f), "0.35");
    EXPECT_EQ(ebay::format_money(19.99f), "19.99");
    EXPECT_EQ(ebay::format_money(2.675f), "2.67");
    EXPECT_EQ(ebay::format_money(12.5f), "12.5");
}

TEST(Money, EveryCentBelowAMillionComesOutAsWritten)
{
    // Every amount with two decimals or fewer below a million reads back as
    // itself: walk a spread of cents, including every cent of the first dollars.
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
    for (long cents = 0; cents < 100000000; cents += (cents < 100000 ? 1 : 9973)) {
        double amount = cents / 100.0;
        ASSERT_EQ(ebay::format_money(amount), expected(cents)) << cents;
    }
}

TEST(Money, NotANumberIsZero)
{
    EXPECT_EQ(ebay::format_money(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(ebay::format_money(std::numeric_limits<double>::infinity()), "0");
}
