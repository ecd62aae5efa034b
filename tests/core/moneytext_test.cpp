// The one reader of money and numbers: what every box, bound and peer's
// price is read with.
#include "core/moneytext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <optional>

namespace {

TEST(MoneyText, TextsReadAsAnAmountOrRefused)
{
    const struct {
        const char* text;
        money_kind kind;
        double amount;
    } cases[] = {
        {"1500", money_kind::amount, 1500},
        {"1,500", money_kind::amount, 1500},
        {"12,345.67", money_kind::amount, 12345.67},
        {"1,234,567.89", money_kind::amount, 1234567.89},
        {"$1,249.99", money_kind::amount, 1249.99},
        {"US $1,249.99", money_kind::amount, 1249.99},
        {"US$5", money_kind::amount, 5},
        {"USD 5.5", money_kind::amount, 5.5},
        {"  $ 24.99\t", money_kind::amount, 24.99},
        {"\xC2\xA0" "7\xC2\xA0", money_kind::amount, 7},   // no-break spaces around it
        {".99", money_kind::amount, 0.99},
        {"$.99", money_kind::amount, 0.99},
        {"12.", money_kind::amount, 12},
        {"0", money_kind::amount, 0},
        {"-3", money_kind::amount, -3},
        {"+7", money_kind::amount, 7},
        {"-$5", money_kind::amount, -5},
        {"$-5", money_kind::amount, -5},
        {"", money_kind::empty, 0},
        {"  ", money_kind::empty, 0},
        // Not a plain amount.
        {"1 500", money_kind::refused, 0},
        {"1,5", money_kind::refused, 0},
        {"1,5000", money_kind::refused, 0},
        {"12345,678", money_kind::refused, 0},
        {"1,500,00", money_kind::refused, 0},
        {"nan", money_kind::refused, 0},
        {"NaN", money_kind::refused, 0},
        {"inf", money_kind::refused, 0},
        {"-infinity", money_kind::refused, 0},
        {"0x1A", money_kind::refused, 0},
        {"0x1p3", money_kind::refused, 0},
        {"1e3", money_kind::refused, 0},
        {"3.4e38", money_kind::refused, 0},
        {"1E-2", money_kind::refused, 0},
        {"1.2.3", money_kind::refused, 0},
        {"12..5", money_kind::refused, 0},
        {"$10 to $20", money_kind::refused, 0},
        {"10-20", money_kind::refused, 0},
        {"12.50 (flat)", money_kind::refused, 0},
        {"abc", money_kind::refused, 0},
        {"$", money_kind::refused, 0},
        {"-", money_kind::refused, 0},
        {".", money_kind::refused, 0},
        {"$$5", money_kind::refused, 0},
        {"--5", money_kind::refused, 0},
        {"12 USD", money_kind::refused, 0},
        {"12,345 sold", money_kind::refused, 0},
        {"about 12", money_kind::refused, 0},
        {"EURO 12", money_kind::refused, 0},
        {"400000000000000000000000000000000000000", money_kind::refused, 0},   // beyond a float
        // Another currency: not dollars.
        {"GBP 12.34", money_kind::other_currency, 0},
        {"EUR 1.234,56", money_kind::other_currency, 0},
        {"C $12.00", money_kind::other_currency, 0},
        {"AU $5", money_kind::other_currency, 0},
        {"\xC2\xA3" "12", money_kind::other_currency, 0},           // £12
        {"12,34 \xE2\x82\xAC", money_kind::other_currency, 0},     // 12,34 €
        {"1 234,56 EUR", money_kind::other_currency, 0},
    };
    for (const auto& c : cases) {
        const money_reading r = read_money(c.text);
        EXPECT_EQ(r.kind, c.kind) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(r.amount, c.amount) << '"' << c.text << '"';
        EXPECT_EQ(money_amount(c.text).has_value(), c.kind == money_kind::amount) << c.text;
    }
    EXPECT_DOUBLE_EQ(*money_amount("340,000,000,000,000,000,000,000,000,000,000,000,000"), 3.4e38);
}

TEST(MoneyText, WholeNumbersWithGroupingAndNothingElse)
{
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"12345", 12345}, {"12,345", 12345}, {" -7 ", -7}, {"+15", 15}, {"0", 0},
        {"12 345", std::nullopt}, {"3.9", std::nullopt}, {"1e3", std::nullopt}, {"", std::nullopt},
        {"42 miles", std::nullopt}, {"99999999999", std::nullopt}, {"1,2345", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_whole_number(c.text), c.value) << c.text;
    // A count is a whole number without a sign's minus.
    EXPECT_EQ(read_count("1,500"), 1500);
    EXPECT_EQ(read_count("+3"), 3);
    EXPECT_EQ(read_count("0"), 0);
    EXPECT_EQ(read_count("-1"), std::nullopt);
    EXPECT_EQ(read_count("12abc"), std::nullopt);
    EXPECT_EQ(read_count(""), std::nullopt);
    EXPECT_EQ(read_count_box(" "), 0);
    EXPECT_EQ(read_count_box("2,000"), 2000);
    EXPECT_EQ(read_count_box("2 lb"), std::nullopt);
}

}

// One writer for the money a seller sees or is proposed: two decimals, no
// exponent, every cent up to the largest amount a box takes; read_money reads
// it back to the same cents. eBay and the maker's server keep their texts
// (trailing zeros dropped).
TEST(MoneyText, ShownAmountsReadBackToTheSameCents)
{
    const struct {
        std::int64_t cents;
        const char* shown;
        const char* sent;
    } rows[] = {
        {1, "0.01", "0.01"},
        {1234567, "12345.67", "12345.67"},
        {150000000, "1500000.00", "1500000"},
        {2147483647, "21474836.47", "21474836.47"},
        {0, "0.00", "0"},
        {-500, "-5.00", "-5"},
        {-1, "-0.01", "-0.01"},
        {4550, "45.50", "45.5"},
    };
    for (const auto& r : rows) {
        const money amount = money::from_cents(r.cents);
        EXPECT_EQ(money_shown(amount), r.shown) << r.cents;
        EXPECT_EQ(money_text(amount), r.sent) << r.cents;
        EXPECT_EQ(money_value(money_shown(amount)), amount) << r.cents;
        EXPECT_EQ(money_value(money_text(amount)), amount) << r.cents;
    }
    EXPECT_EQ(money::from_dollars(21474836.47), 21474836.47_usd);
    EXPECT_EQ(money::from_dollars(12345.675)->cents(), 1234568);   // halves away from zero
    EXPECT_FALSE(money::from_dollars(std::nan("")));
    EXPECT_FALSE(money::from_dollars(1e300));
}

// Each money box says what it takes and refuses the rest with its own
// message: a price more than 0, a rate or a charge 0 or more; nothing beyond
// the largest amount (what the history's whole cents hold) either way.
TEST(MoneyText, MoneyBoxesRefuseWhatLiesOutsideTheirRange)
{
    const std::string above = "Price must be more than 0 and at most 21474836.47.";
    const std::string from_zero = "Rate must be 0 or more and at most 21474836.47.";
    const struct {
        const char* text;
        money_range range;
        std::optional<money> amount;
        std::string refusal;
    } rows[] = {
        {"0.01", money_range::above_zero, 0.01_usd, ""},
        {"$21,474,836.47", money_range::above_zero, 21474836.47_usd, ""},
        {"0", money_range::above_zero, std::nullopt, above},
        {"", money_range::above_zero, std::nullopt, above},
        {"-5", money_range::above_zero, std::nullopt, above},
        {"-0.01", money_range::above_zero, std::nullopt, above},
        {"21474836.48", money_range::above_zero, std::nullopt, above},
        {"-21474836.49", money_range::above_zero, std::nullopt, above},
        {"abc", money_range::above_zero, std::nullopt, "Price is invalid."},
        {"0", money_range::zero_or_more, money(), ""},
        {"", money_range::zero_or_more, money(), ""},
        {"-5", money_range::zero_or_more, std::nullopt, from_zero},
        {"-0.01", money_range::zero_or_more, std::nullopt, from_zero},
        {"1e3", money_range::zero_or_more, std::nullopt, "Rate is invalid."},
    };
    for (const auto& r : rows) {
        const money_box_reading read = read_money_box(r.text, r.range == money_range::above_zero ? "Price" : "Rate", r.range);
        EXPECT_EQ(read.amount, r.amount) << r.text;
        EXPECT_EQ(read.refusal, r.refusal) << r.text;
    }
}

// What the seller may type into a money box (the listing's prices and
// shipping rates, the part template's bounds, the research bounds, "Enter
// new price", the purchase price, the handling charge, the surcharge bands:
// each reads its box here) and the answer each gets: an amount that cents
// cannot hold is refused, never listed rounded to the cent.
TEST(MoneyText, MoneyBoxesTakeWhatTheSellerTypedOrSayWhy)
{
    const std::string decimals = "Price must have at most two decimals.";
    const struct {
        const char* text;
        std::optional<money> amount;
        std::string refusal;
    } rows[] = {
        {"12.345", std::nullopt, decimals},
        {"0.005", std::nullopt, decimals},
        {"$12.3451", std::nullopt, decimals},
        {"1,500", 1500_usd, ""},
        {"1.500,00", std::nullopt, "Price is invalid."},
        {" 7 ", 7_usd, ""},
        {"-5", std::nullopt, "Price must be more than 0 and at most 21474836.47."},
        {"12.340", 12.34_usd, ""},   // the same cents
        {"12.5", 12.5_usd, ""},
    };
    for (const auto& r : rows) {
        const money_box_reading read = read_money_box(r.text, "Price", money_range::above_zero);
        EXPECT_EQ(read.amount, r.amount) << r.text;
        EXPECT_EQ(read.refusal, r.refusal) << r.text;
    }
    // A peer's page or a stored value is read to the nearest cent.
    EXPECT_EQ(money_value("12.345"), 12.35_usd);
    EXPECT_EQ(money_value("0.005"), 0.01_usd);
}
