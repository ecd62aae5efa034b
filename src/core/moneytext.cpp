/*
 * Writes money as the dollar texts eBay, the maker's server and the seller see, and reads typed or
 * fetched amounts back. All writing goes through two_decimals, which the public writers trim or
 * pad. Reading goes through read_money: trim blanks, take a sign and a dollar mark in either
 * order, read US-grouped digits with read_digits and convert them with from_chars. Only when that
 * fails does foreign_amount decide whether the text names another currency. read_money_box and the
 * count readers add range, decimal and sign rules on top.
 */
#include "core/moneytext.h"

#include <charconv>
#include <cmath>
#include <limits>

std::optional<money> money::from_dollars(double dollars)
{
    const double cents = std::round(dollars * 100);
    // NaN and infinities fail isfinite; the bound, a thousand times 2147483647 cents, lies far
    // inside int64, so the cast below is defined.
    if (!std::isfinite(cents) || std::fabs(cents) > 1000.0 * static_cast<double>(largest_amount.cents()))
        return std::nullopt;
    return from_cents(static_cast<std::int64_t>(cents));
}

namespace {

// "-12345.67": the sign, the whole dollars, the point and both cents.
std::string two_decimals(money amount)
{
    const std::int64_t cents = amount.cents();
    // The magnitude is taken in unsigned arithmetic so the most negative int64 negates without
    // overflow: -1234567 gives 1234567, whole part 12345, digits 6 and 7, so "-12345.67".
    const std::uint64_t size = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    std::string text = cents < 0 ? "-" : "";
    text += std::to_string(size / 100);
    text += '.';
    text += static_cast<char>('0' + size % 100 / 10);
    text += static_cast<char>('0' + size % 10);
    return text;
}

}

std::string money_text(money amount)
{
    std::string text = two_decimals(amount);
    // two_decimals always writes a point, so this loop stops there and never eats zeros of the
    // whole dollars: "45.50" gives "45.5", "1500000.00" gives "1500000".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string money_shown(money amount)
{
    return two_decimals(amount);
}

std::string money_six_decimals(money amount)
{
    // The two decimals are exact, so padding with zeros gives six decimals without rounding.
    return two_decimals(amount) + "0000";
}

namespace {

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

bool letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ASCII blanks and the UTF-8 no-break space.
std::size_t blank_at(std::string_view text, std::size_t i)
{
    // Returns the width in bytes of a blank at i, 0 when there is none or i is past the end.
    if (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                            text[i] == '\v' || text[i] == '\f'))
        return 1;
    // The no-break space is the two UTF-8 bytes C2 A0.
    if (i + 1 < text.size() && (unsigned char)text[i] == 0xC2 && (unsigned char)text[i + 1] == 0xA0)
        return 2;
    return 0;
}

std::string_view trimmed(std::string_view text)
{
    std::size_t from = 0;
    while (std::size_t n = blank_at(text, from))
        from += n;
    text.remove_prefix(from);
    for (;;) {
        // A last byte A0 is no ASCII blank, so the two-byte check below gets its turn.
        if (!text.empty() && blank_at(text, text.size() - 1) == 1)
            text.remove_suffix(1);
        else if (text.size() >= 2 && blank_at(text, text.size() - 2) == 2)
            text.remove_suffix(2);
        else
            return text;
    }
}

void skip_blanks(std::string_view text, std::size_t& i)
{
    while (std::size_t n = blank_at(text, i))
        i += n;
}

bool starts_with(std::string_view text, std::size_t i, std::string_view word)
{
    return text.substr(i, word.size()) == word;
}

// The dollar marks, longest first.
constexpr std::string_view dollar_marks[] = {"US $", "US$", "USD", "$"};

std::size_t dollar_mark_at(std::string_view text, std::size_t i)
{
    // Returns the length of the first mark that matches at i, 0 for none.
    for (std::string_view mark : dollar_marks)
        if (starts_with(text, i, mark))
            return mark.size();
    return 0;
}

// The digits of a number at i, with US grouping and an optional fraction,
// into `plain` (commas dropped). False when there is no such number there.
bool read_digits(std::string_view text, std::size_t& i, std::string& plain, bool fraction_allowed)
{
    const std::size_t start = i;
    while (i < text.size() && digit(text[i]))
        plain += text[i++];
    const std::size_t first_group = i - start;
    // Groups count only after a leading run of one to three digits; in "1234,567" the comma stays
    // unread, so the caller sees leftover text and refuses it.
    if (first_group > 0 && first_group <= 3) {
        // Each group is a comma and exactly three digits with no fourth after them: "12,345.67"
        // gives "12345.67", while "1,2345" stops before its comma.
        while (i + 3 < text.size() && text[i] == ',' && digit(text[i + 1]) && digit(text[i + 2]) && digit(text[i + 3]) &&
               !(i + 4 < text.size() && digit(text[i + 4]))) {
            plain.append(text.substr(i + 1, 3));
            i += 4;
        }
    }
    bool fraction = false;
    if (fraction_allowed && i < text.size() && text[i] == '.') {
        plain += text[i++];
        while (i < text.size() && digit(text[i])) {
            plain += text[i++];
            fraction = true;
        }
    }
    // ".99" and "5." pass; a lone "." does not.
    return first_group > 0 || fraction;
}

// A plain amount (no currency mark) at i.
std::optional<double> read_plain(std::string_view text, std::size_t& i, bool negative)
{
    // read_digits reads no sign, so the sign is put in front here; the fixed format refuses
    // exponent and hexadecimal forms.
    std::string plain = negative ? "-" : "";
    if (!read_digits(text, i, plain, true))
        return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    // The whole text must convert, and anything beyond the float range is refused.
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size() || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return value;
}

// A currency's code or sign: one to three capitals ("GBP", "C", "AU"), or a
// sign outside ASCII ("£", "€"), maybe with "$" after it.
std::size_t foreign_mark_at(std::string_view text, std::size_t i)
{
    std::size_t j = i;
    // Only capitals are counted: a lower-case start, more than three capitals or a letter right
    // after them give 0, so words such as "to" are no mark.
    if (j < text.size() && letter(text[j])) {
        while (j < text.size() && text[j] >= 'A' && text[j] <= 'Z')
            ++j;
        if (j == i || j - i > 3 || (j < text.size() && letter(text[j])))
            return 0;
    } else {
        // Without a letter, every byte of 0x80 or above up to a blank is taken, so a multi-byte
        // sign such as "€" is taken whole.
        while (j < text.size() && (unsigned char)text[j] >= 0x80 && !blank_at(text, j))
            ++j;
    }
    if (j == i)
        return 0;
    std::size_t k = j;
    skip_blanks(text, k);
    // A "$" after the code, after blanks too, joins the mark: "C $5.00".
    if (k < text.size() && text[k] == '$')
        j = k + 1;
    return j - i;
}

// A number in another currency's writing ("1.234,56", "12,34", "1 234"):
// digits, points, commas and blanks between digits.
bool foreign_number_at(std::string_view text, std::size_t& i)
{
    const std::size_t start = i;
    while (i < text.size()) {
        if (digit(text[i])) {
            ++i;
            continue;
        }
        const std::size_t blank = blank_at(text, i);
        const std::size_t width = blank ? blank : (text[i] == '.' || text[i] == ',' ? 1 : 0);
        // A point, comma or blank counts only between two digits: "1.234,56" and "1 234" are read
        // whole, "12," is not.
        if (width && i > start && i + width < text.size() && digit(text[i + width])) {
            i += width;
            continue;
        }
        break;
    }
    return i > start;
}

bool foreign_amount(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // A dollar mark is never foreign, even though "USD" has the shape of a code.
    if (dollar_mark_at(text, i) == 0) {
        if (std::size_t mark = foreign_mark_at(text, i)) {
            i += mark;
            skip_blanks(text, i);
            if (i < text.size() && (text[i] == '-' || text[i] == '+'))
                ++i;
            return foreign_number_at(text, i) && i == text.size();
        }
    }
    // The currency after the number: "12,34 EUR", "5 €".
    if (!foreign_number_at(text, i))
        return false;
    skip_blanks(text, i);
    const std::size_t mark = foreign_mark_at(text, i);
    // A mark after the number must end the text and not be a dollar mark, so "12,34 USD" is
    // refused.
    return mark > 0 && i + mark == text.size() && dollar_mark_at(text, i) == 0;
}

}

money_reading read_money(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return {money_kind::empty, 0};
    std::size_t i = 0;
    bool negative = false;
    bool signed_ = false;
    // Takes at most one sign; it is tried before and after the dollar mark, so "-$5" and "$-5"
    // both read, while in "-$-5" the second "-" is left for read_plain to refuse.
    auto sign = [&] {
        if (!signed_ && i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
            signed_ = true;
            ++i;
            skip_blanks(text, i);
        }
    };
    sign();
    if (std::size_t mark = dollar_mark_at(text, i)) {
        i += mark;
        skip_blanks(text, i);
        sign();
    }
    if (std::optional<double> value = read_plain(text, i, negative); value && i == text.size())
        return {money_kind::amount, *value == 0 ? 0.0 : *value};
    if (foreign_amount(text))
        return {money_kind::other_currency, 0};
    return {money_kind::refused, 0};
}

std::optional<double> money_amount(std::string_view text)
{
    const money_reading r = read_money(text);
    if (r.kind != money_kind::amount)
        return std::nullopt;
    return r.amount;
}

std::optional<money> money_value(std::string_view text)
{
    const std::optional<double> amount = money_amount(text);
    return amount ? money::from_dollars(*amount) : std::nullopt;
}

std::string money_range_text(money_range range)
{
    // money_shown of largest_amount writes "21474836.47".
    return std::string(range == money_range::above_zero ? "more than 0" : "0 or more") + " and at most " +
           money_shown(largest_amount);
}

namespace {

// Whether an amount read_money took has a decimal beyond the cents that is
// not 0 ("12.345", "0.005"): to the cent it would be another amount.
bool beyond_cents(std::string_view text)
{
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos)
        return false;
    // Looks from the third decimal on: "12.340" passes, "12.345" does not.
    for (std::size_t i = point + 3; i < text.size() && digit(text[i]); ++i)
        if (text[i] != '0')
            return true;
    return false;
}

}

money_box_reading read_money_box(std::string_view text, std::string_view box, money_range range)
{
    const money_reading r = read_money(text);
    // A foreign amount is refused like any other text that holds no amount.
    if (r.kind != money_kind::empty && r.kind != money_kind::amount)
        return {std::nullopt, std::string(box) + " is invalid."};
    // What the seller typed is what is listed, never an amount rounded to it.
    if (r.kind == money_kind::amount && beyond_cents(text))
        return {std::nullopt, std::string(box) + " must have at most two decimals."};
    // An amount too large for money at all lies outside the range too.
    const std::optional<money> amount = r.kind == money_kind::empty ? money() : money_value(text);
    // Above zero means at least one cent.
    const money lowest = range == money_range::above_zero ? money::from_cents(1) : money();
    if (!amount || *amount < lowest || *amount > largest_amount)
        return {std::nullopt, std::string(box) + " must be " + money_range_text(range) + "."};
    return {amount, {}};
}

std::optional<int> read_whole_number(std::string_view text)
{
    text = trimmed(text);
    std::size_t i = 0;
    bool negative = false;
    // One sign and no blank after it, unlike read_money: "- 5" is refused.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::string plain = negative ? "-" : "";
    // No fraction is read, so in "5.0" the point stays unread and the text is refused.
    if (!read_digits(text, i, plain, false) || i != text.size())
        return std::nullopt;
    int value = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A number beyond int makes from_chars report out of range, giving nothing.
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

std::optional<int> read_count(std::string_view text)
{
    const std::optional<int> n = read_whole_number(text);
    if (!n || *n < 0)
        return std::nullopt;
    return n;
}

std::optional<int> read_count_box(std::string_view text)
{
    // Trimmed here only for the emptiness test; read_count trims again itself.
    return trimmed(text).empty() ? std::optional<int>(0) : read_count(text);
}
