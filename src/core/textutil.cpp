/*
 * Converts between wxString and UTF-8 by hand, and builds small text helpers on top:
 * percent-encoding, hex and float text, comma-list splitting and word joining. to_utf8 encodes
 * each character with append_utf8, and from_utf8 walks the bytes with decode_one. All three
 * url_encode forms end in encode_bytes; the wxString form goes through to_utf8 first. The
 * functions share no state.
 */
#include "core/textutil.h"

#include "platform/percentencode.h"

#include <charconv>
#include <cstdint>
#include <locale>
#include <sstream>

namespace {

std::string encode_bytes(std::string_view bytes)
{
    return platform::percent_encode(bytes, platform::is_ascii_alnum, platform::hex_case::lower);
}

void append_utf8(std::string& out, std::uint32_t cp)
{
    // A surrogate or an out-of-range value has no UTF-8 form, so it is written as U+FFFD (bytes ef
    // bf bd).
    if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        cp = 0xfffd;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        // Example: U+1F600 gives f0, 9f (0x1f), 98 (0x18) and 80.
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// Decodes one code point at s[i]; returns the number of bytes it takes, or 0
// when the bytes there are not well-formed UTF-8.
std::size_t decode_one(std::string_view s, std::size_t i, std::uint32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    std::uint32_t min;
    // The lead byte sets the length and its payload bits. min rejects overlong forms: c0 80
    // decodes to 0, which is below 0x80, so it fails.
    if ((b0 & 0xe0) == 0xc0) {
        len = 2;
        cp = b0 & 0x1f;
        min = 0x80;
    } else if ((b0 & 0xf0) == 0xe0) {
        len = 3;
        cp = b0 & 0x0f;
        min = 0x800;
    } else if ((b0 & 0xf8) == 0xf0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid and is never read past the end.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xc0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return 0;
    return len;
}

}

std::string to_utf8(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxUniChar c : text)
        append_utf8(out, c.GetValue());
    return out;
}

wxString from_utf8(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::uint32_t cp = 0;
        const std::size_t n = decode_one(utf8, i, cp);
        // Only one byte is skipped, so a valid sequence after a stray byte is still decoded.
        if (n == 0) {
            out += static_cast<wchar_t>(0xfffd);
            ++i;
        } else {
            out += static_cast<wchar_t>(cp);
            i += n;
        }
    }
    return wxString(out);
}

wxString url_encode(const wxString& text)
{
    return wxString::FromAscii(encode_bytes(to_utf8(text)).c_str());
}

std::string url_encode(const std::string& utf8)
{
    return encode_bytes(utf8);
}

std::string url_encode(const char* utf8)
{
    return encode_bytes(utf8 ? std::string_view(utf8) : std::string_view());
}

std::string to_hex(int value)
{
    char buf[16];
    // The unsigned cast gives the two's-complement digits of a negative value; at most eight
    // digits fit easily in buf.
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(value), 16);
    return std::string(buf, r.ptr);
}

std::string to_text(float value)
{
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

wxArrayString split_list(const wxString& text)
{
    wxArrayString items = wxSplit(text, ',', '\\');
    for (auto& item : items)
        item.Trim(true).Trim(false);
    // The loop breaks after one removal. Example: "a,,b," splits to "a","","b","" and leaves
    // "a","b","".
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].empty()) {
            items.RemoveAt(i);
            break;
        }
    }
    return items;
}

void append_word(std::string word, std::string& text)
{
    if (word.empty())
        return;
    if (!text.empty())
        text += ' ';
    text += word;
}
