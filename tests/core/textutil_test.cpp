/*
 * Tests the text helpers: url_encode on narrow and wide strings, to_hex, to_text for floats under
 * a foreign global locale, split_list, append_word and the UTF-8 conversions, including how
 * invalid bytes are replaced. items_of turns a split result into UTF-8 strings so whole lists
 * compare at once.
 */
#include "core/textutil.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

namespace {

std::vector<std::string> items_of(const wxArrayString& a)
{
    std::vector<std::string> out;
    for (const auto& s : a)
        out.push_back(to_utf8(s));
    return out;
}

}

TEST(UrlEncode, KeepsOnlyAsciiLettersAndDigits)
{
    // Everything but ASCII letters and digits becomes '%' plus two lower-case hex digits per UTF-8
    // byte, so even '-._~' is escaped and a four-byte character gives four escapes.
    struct { const char* in; const char* out; } cases[] = {
        {"", ""},
        {"Abc019xyZ", "Abc019xyZ"},
        {"a b", "a%20b"},
        {"/", "%2f"},
        {"-._~", "%2d%2e%5f%7e"},
        {"line\nfeed", "line%0afeed"},
        {"a&b=c?d#e+f%", "a%26b%3dc%3fd%23e%2bf%25"},
        {"\x01", "%01"},
        {"\xc3\xa9", "%c3%a9"},                        // é
        {"\xe2\x82\xac", "%e2%82%ac"},                 // €
        {"\xf0\x9f\x9a\x97", "%f0%9f%9a%97"},          // a car, outside the BMP
    };
    for (const auto& c : cases) {
        EXPECT_EQ(url_encode(std::string(c.in)), c.out) << c.in;
        // The wide-string overload must give the same bytes once converted to UTF-8.
        EXPECT_EQ(to_utf8(url_encode(from_utf8(c.in))), c.out) << c.in;
    }
    EXPECT_EQ(url_encode("x y"), "x%20y");
    EXPECT_EQ(url_encode(wxString(L"\u00e9t\u00e9")), "%c3%a9t%c3%a9");
}

TEST(ToHex, LowerCaseWithoutPadding)
{
    EXPECT_EQ(to_hex(0), "0");
    EXPECT_EQ(to_hex(15), "f");
    EXPECT_EQ(to_hex(16), "10");
    EXPECT_EQ(to_hex(0xabcdef), "abcdef");
    EXPECT_EQ(to_hex(0x7fffffff), "7fffffff");
    // Negative values print as their 32-bit two's-complement pattern.
    EXPECT_EQ(to_hex(-1), "ffffffff");
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int literal before
    // negation.
    EXPECT_EQ(to_hex(-2147483647 - 1), "80000000");
}

TEST(ToText, SixSignificantDigits)
{
    // Like printf's %g: six significant digits, so 12345.678 gives 12345.7, trailing zeros go, and
    // very large or small values switch to exponent form.
    EXPECT_EQ(to_text(12.5f), "12.5");
    EXPECT_EQ(to_text(1200000.0f), "1.2e+06");
    EXPECT_EQ(to_text(0.0f), "0");
    EXPECT_EQ(to_text(19.99f), "19.99");
    EXPECT_EQ(to_text(-3.0f), "-3");
    EXPECT_EQ(to_text(12345.678f), "12345.7");
    EXPECT_EQ(to_text(0.0001f), "0.0001");
    EXPECT_EQ(to_text(0.00001f), "1e-05");
}

TEST(ToText, IgnoresTheUserLocale)
{
    // A locale with a decimal comma and digit grouping, when the system has one.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    // The global locale is only switched once no thread reads the environment.
    testing_support::wait_until_no_thread_reads_the_environment();
    std::locale old_global;
    bool switched = false;
    for (const char* n : names) {
        try {
            std::locale::global(std::locale(n));
            switched = true;
            break;
        } catch (const std::exception&) {
        }
    }
    if (!switched) {
        // No such locale here: at least a global locale with grouping.
        struct grouping : std::numpunct<char> {
            char do_decimal_point() const override { return ','; }
            char do_thousands_sep() const override { return '.'; }
            std::string do_grouping() const override { return "\3"; }
        };
        std::locale::global(std::locale(std::locale::classic(), new grouping));
    }
    // Output keeps the dot and has no group separator in 123456.
    EXPECT_EQ(to_text(12.5f), "12.5");
    EXPECT_EQ(to_text(123456.0f), "123456");
    // Restores the C++ global locale and also resets the C locale, which std::locale::global may
    // have changed.
    std::locale::global(old_global);
    std::setlocale(LC_ALL, "C");
}

TEST(SplitList, Items)
{
    // Items lose surrounding blanks and tabs, and blank input gives no items; ',,a' keeps one
    // empty item because only the first is dropped.
    struct { const char* in; std::vector<std::string> out; } cases[] = {
        {"", {}},
        {" a , , b ,", {"a", "b", ""}},     // only the first empty item goes
        {"a", {"a"}},
        {"a,b,c", {"a", "b", "c"}},
        {",a", {"a"}},
        {",,a", {"", "a"}},
        {" ", {}},
        {"a\\,b,c", {"a,b", "c"}},           // escaped comma stays in the item
        {"\tx\t,\ty ", {"x", "y"}},
        {"a,", {"a"}},                      // the trailing item is the first empty one
    };
    for (const auto& c : cases)
        EXPECT_EQ(items_of(split_list(from_utf8(c.in))), c.out) << '"' << c.in << '"';
}

TEST(AppendWord, JoinsWithOneBlank)
{
    // A word is added only if non-empty, with a blank in front only when the text already holds
    // something.
    std::string text;
    append_word("", text);
    EXPECT_EQ(text, "");
    append_word("Honda", text);
    EXPECT_EQ(text, "Honda");
    append_word("", text);
    EXPECT_EQ(text, "Honda");
    append_word("CBR 600", text);
    EXPECT_EQ(text, "Honda CBR 600");
}

TEST(Utf8, RoundTrips)
{
    const char* samples[] = {"", "plain", "caf\xc3\xa9", "\xe2\x82\xac 5", "\xf0\x9f\x9a\x97 car",
                             "\xe6\x97\xa5\xe6\x9c\xac", "tab\tand\nnewline"};
    for (const char* s : samples) {
        const wxString w = from_utf8(s);
        EXPECT_EQ(to_utf8(w), s);
    }
    EXPECT_EQ(from_utf8("caf\xc3\xa9"), wxString(L"caf\u00e9"));
    // A character outside the BMP counts as one in the wxString's length.
    EXPECT_EQ(from_utf8("\xf0\x9f\x9a\x97").length(), 1u);
    EXPECT_EQ(to_utf8(wxString(L"\u00fc")), "\xc3\xbc");
    // Embedded NUL survives both ways.
    const std::string with_nul("a\0b", 3);
    EXPECT_EQ(to_utf8(from_utf8(with_nul)), with_nul);
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters)
{
    // Each bad byte gives one replacement character: the lone lead byte one, the two bytes of the
    // overlong form two, the three of the surrogate three.
    const std::string fffd = "\xef\xbf\xbd";
    EXPECT_EQ(to_utf8(from_utf8("a\xff" "b")), "a" + fffd + "b");
    EXPECT_EQ(to_utf8(from_utf8("\xc3")), fffd);                          // cut short
    EXPECT_EQ(to_utf8(from_utf8("\xc0\xaf")), fffd + fffd);              // overlong '/'
    EXPECT_EQ(to_utf8(from_utf8("\xed\xa0\x80")), fffd + fffd + fffd);   // surrogate
    EXPECT_EQ(to_utf8(from_utf8("caf\xe9")), "caf" + fffd);              // Latin-1 text
}
