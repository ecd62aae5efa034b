/*
 * Finds and reads the bundled listing templates, and maps a click on their gallery picture to a
 * template index. read_listing_template drops each CR of a CR LF pair and passes the bytes to
 * utf8_or_windows_1252, which keeps valid UTF-8 as it is and otherwise re-encodes each byte.
 * template_index_from_title splits the click report at commas, reads each part with
 * leading_decimal and passes the numbers to template_index_at.
 */
#include "core/listingtemplates.h"

#include "platform/programfolder.h"

#include <fstream>
#include <iterator>

const char* const listing_template_files[listing_template_count] = {
    "black_carbon.html",   "black_checker.html", "black_diamond.html", "moto_gp.html",       "splatter.html",
    "stainless_steel.html", "white_checker.html", "white_diamond.html", "airborn.html",        "blueprint.html",
};

std::string listing_templates_folder()
{
    return platform::program_folder() + "/templates";
}

namespace {

// Length of the valid UTF-8 sequence at bytes[i], 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF are invalid).
size_t utf8_sequence_at(std::string_view bytes, size_t i)
{
    // A byte past the end reads as 0, which no follow range accepts, so a sequence cut off at the
    // end gives 0 without reading out of bounds.
    const auto byte = [&](size_t k) { return i + k < bytes.size() ? (unsigned char)bytes[i + k] : 0u; };
    const auto follow = [&](size_t k, unsigned lo, unsigned hi) { return byte(k) >= lo && byte(k) <= hi; };
    const unsigned b0 = byte(0);
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return follow(1, 0x80, 0xBF) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // After E0 the second byte starts at A0, which rejects overlong forms, and after ED it
        // ends at 9F, which rejects surrogates.
        const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
        return follow(1, lo, hi) && follow(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return follow(1, lo, hi) && follow(2, 0x80, 0xBF) && follow(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

bool valid_utf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = utf8_sequence_at(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Three bytes are enough here: a byte below 0x80 or from 0xA0 up is its own value, and the table
// holds 16-bit values.
void append_utf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Windows-1252 bytes 0x80 to 0x9F; the unassigned ones keep their number.
constexpr char16_t windows_1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}

std::string utf8_or_windows_1252(std::string_view bytes)
{
    if (valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const unsigned char b = (unsigned char)ch;
        // Only bytes 0x80 to 0x9F go through the table; any other byte is the code point of the
        // same number, so 0xE9 becomes C3 A9.
        append_utf8(b >= 0x80 && b < 0xA0 ? char32_t(windows_1252_high[b - 0x80]) : char32_t(b), out);
    }
    return out;
}

std::string read_listing_template(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // The CR is skipped and the LF is added on the next pass; a lone CR stays. This runs on
        // the raw bytes, before the encoding check.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        text += raw[i];
    }
    return utf8_or_windows_1252(text);
}

int template_index_at(long long x, long long y)
{
    const long long column = (x - 7) / 496;
    const long long row = (y - 200) / 84;
    // For example, x = 600 and y = 300 give column 593/496 = 1 and row 100/84 = 1, which is index
    // 6; x = 3 gives -4/496 = 0, which is still the left column.
    if (column >= 0 && column <= 1 && row >= 0 && row <= 4)
        return int(row + 5 * column);
    return -1;
}

long long leading_decimal(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (value < 1000000000000LL)
            value = value * 10 + (s[i] - '0');
    return negative ? -value : value;
}

int template_index_from_title(std::string_view title)
{
    // The search starts at index 1, so a comma in the first place does not split the title.
    const size_t comma = title.find(',', 1);
    if (title.empty() || comma == std::string_view::npos)
        return -1;
    const std::string_view rest = title.substr(comma + 1);
    // Only the text up to a second comma is read as y, so "600,300,x" gives 6.
    return template_index_at(leading_decimal(title.substr(0, comma)), leading_decimal(rest.substr(0, rest.find(','))));
}
