/*
 * Reads numbers at the start of a text independently of the user's locale; the integers saturate
 * rather than overflow.
 */
#include "core/cdecimal.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

#include <locale.h>

namespace {

// Skips white space; returns the position of the sign or the first digit.
std::size_t skip_space(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace((unsigned char)text[i]))
        ++i;
    return i;
}

}

std::int64_t leading_int64(std::string_view text)
{
    std::size_t i = skip_space(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulated as a negative number, whose range holds the most negative value.
    std::int64_t value = 0;
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // This is the test that value*10-digit would stay at or above the lowest value. The
        // division truncates toward zero, which for a negative dividend is the ceiling. Once
        // saturated, the value stays at the lowest value for the remaining digits.
        if (value < (lowest + digit) / 10) {
            saturated = true;
            value = lowest;
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // A positive reading of exactly 9223372036854775808 gives the lowest value, which cannot be
    // negated; it gives the highest value instead.
    if (saturated || value == lowest)
        return std::numeric_limits<std::int64_t>::max();
    return -value;
}

int leading_int(std::string_view text)
{
    const std::int64_t v = leading_int64(text);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double leading_double(std::string_view text)
{
    // Created once. A copy of the text is then needed because a string_view need not end in a null
    // byte.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, c_locale);
}
