#pragma once
// Amounts of money and other decimal numbers as text: written as eBay and the
// maker's server read them, and read back from what the seller types or a
// peer's page shows. Every place that reads such a number reads it here.
#include <optional>
#include <string>
#include <string_view>

// Dollars with at most two decimals, trailing zeros dropped, never in exponent
// form and always with a point, whatever the user's locale: 45.5 -> "45.5",
// 12345.67 -> "12345.67", 1000000 -> "1000000", 0.35f -> "0.35".
// A value that is not a finite number is written "0".
std::string money_text(double amount);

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
