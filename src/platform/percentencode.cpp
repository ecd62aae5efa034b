/*
 * Percent-encodes bytes: each byte the caller's keep accepts is copied as it is, and every other
 * byte becomes '%' and two hex digits, in the case asked for.
 */
#include "platform/percentencode.h"

namespace platform {

bool is_ascii_alnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_unreserved(unsigned char c)
{
    return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string percent_encode(std::string_view bytes, bool (*keep)(unsigned char), hex_case digits)
{
    const char* hex = digits == hex_case::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    // Reserves room for the worst case, where every byte is escaped as three characters.
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // For example, for 0xE9, c >> 4 is 14 and c & 15 is 9, giving %E9 in upper case or %e9
            // in lower.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}
