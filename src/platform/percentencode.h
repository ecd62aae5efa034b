#pragma once
// Percent-encoding of bytes, with the set of bytes that stay as they are
// chosen by the caller.
#include <string>
#include <string_view>

namespace platform {

enum class hex_case { lower, upper };

// Writes every byte for which keep(byte) is false as '%' and two hex digits.
std::string percent_encode(std::string_view bytes, bool (*keep)(unsigned char), hex_case digits);

bool is_ascii_alnum(unsigned char c);
// RFC 3986 unreserved characters: letters, digits, '-', '.', '_' and '~'.
bool is_unreserved(unsigned char c);

}
