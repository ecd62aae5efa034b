#pragma once
// Amounts of money and other decimal numbers as text: written as eBay and the
// maker's server read them, and read back from what the seller types or a
// peer's page shows. Every place that reads such a number reads it here.
#include "core/money.h"

#include <optional>
#include <string>
#include <string_view>

// Dollars with at most two decimals, trailing zeros dropped, never in exponent
// form, whatever the user's locale, as eBay and the maker's server read them:
// "45.5", "12345.67", "1500000".
std::string money_text(money amount);

// An amount as the seller sees it or is proposed it (a research row, a
// proposed price, a restored form, a tag, a question's default): two
// decimals always, never an exponent, C locale: "0.01", "12345.67",
// "1500000.00", "-5.00". read_money reads it back to the same cents.
std::string money_shown(money amount);

// Dollars with six decimals, as the maker's server, the stored surcharge
// bands and the research memo have always been written: "0.010000", "12345.670000", "1500000.000000".
std::string money_six_decimals(money amount);

// What a money text holds.
enum class money_kind {
    amount,           // a plain amount in dollars
    empty,            // nothing but blanks
    other_currency,   // a plain amount in another currency ("GBP 12.34", "EUR 1.234,56", "£5"): not dollars
    refused,          // anything else
};

struct money_reading {
    money_kind kind = money_kind::refused;
    double amount = 0;   // amount only
};

// Reads one amount, always in the C locale: blanks around it; an optional
// sign; an optional "$", "US $", "US$" or "USD" (before or after the sign,
// blanks after it); digits, either plain ("1500") or in US groups of three
// ("1,500", "12,345.67"); an optional point and fraction (".99", "12.5").
// Refused: NaN, infinity, hexadecimal and exponent forms, two points, a
// comma that does not group thousands, blanks inside the number ("1 500"),
// a range ("$10 to $20"), any other word, and an amount beyond the float
// range. A text that names another currency (its code of capitals or a sign
// outside ASCII) before or after an amount ("GBP 12.34", "C $5.00",
// "12,34 EUR", "£5") is other_currency.
money_reading read_money(std::string_view text);

// The amount of a text that holds one (read_money); nothing for an empty,
// foreign or refused text.
std::optional<double> money_amount(std::string_view text);

// The amount of a text that holds one, to the nearest cent; nothing for an
// empty, foreign or refused text.
std::optional<money> money_value(std::string_view text);

// What a money box takes, besides largest_amount at most.
enum class money_range {
    above_zero,     // a price
    zero_or_more,   // a rate, a charge, a bound, an optional price (0: none)
};

// The range a box takes, as its refusal says it: "more than 0 and at most
// 21474836.47", "0 or more and at most 21474836.47".
std::string money_range_text(money_range range);

// A money box's text read: the amount, or the box's own message. Nothing
// but blanks is 0 (refused where the range is above zero). A text that holds
// no amount is "<box> is invalid."; an amount with a decimal beyond the
// cents that is not 0 ("12.345"; "12.340" is 12.34) is "<box> must have at
// most two decimals."; an amount outside the range is "<box> must be <range
// text>.". For what the seller types: a peer's page or a stored value is
// read by money_value, to the nearest cent.
struct money_box_reading {
    std::optional<money> amount;
    std::string refusal;   // empty when read
};
money_box_reading read_money_box(std::string_view text, std::string_view box, money_range range);

// A whole number typed or sent as text: blanks around it, an optional sign,
// digits plain or in US groups of three ("12,345"); nothing for anything
// else or beyond the range of int.
std::optional<int> read_whole_number(std::string_view text);

// A count or a size (a quantity, inches, pounds, ounces): a whole number as
// read_whole_number reads it that is not negative; nothing for anything else.
std::optional<int> read_count(std::string_view text);

// A box that holds a count: nothing but blanks is 0, anything else is read
// by read_count.
std::optional<int> read_count_box(std::string_view text);
