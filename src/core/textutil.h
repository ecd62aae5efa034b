#pragma once
// Small text helpers shared across the program. Narrow text (std::string) is
// UTF-8 everywhere; wxString and std::string convert through UTF-8 only.
#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>
#include <string_view>

// Percent-encodes every byte of the UTF-8 form of text except ASCII letters
// and digits, with lower-case hex digits: "a b/é" -> "a%20b%2f%c3%a9".
// Suitable for query values and path pieces alike.
wxString url_encode(const wxString& text);
std::string url_encode(const std::string& utf8);
std::string url_encode(const char* utf8);

// Lower-case hexadecimal without prefix or leading zeros; a negative value
// gives its 32-bit two's-complement digits (-1 -> "ffffffff").
std::string to_hex(int value);

// The value as a default-formatted stream writes it in the C locale: six
// significant digits, no trailing zeros, exponent form for very large or
// small values (12.5 -> "12.5", 1200000 -> "1.2e+06").
std::string to_text(float value);

// Items of a comma list. A backslash before a comma keeps the comma in the
// item; items are trimmed of white space; the first item that is then empty
// (only the first) is dropped. An empty text gives no items.
wxArrayString split_list(const wxString& text);

// Appends word to text with one blank between them when both are non-empty;
// an empty word changes nothing.
void append_word(std::string word, std::string& text);

// wxString <-> UTF-8. Nothing is lost for valid text; an invalid UTF-8
// sequence becomes U+FFFD and decoding goes on with the next byte, and a code
// point that UTF-8 cannot hold (a lone surrogate) is written as U+FFFD.
std::string to_utf8(const wxString& text);
wxString from_utf8(std::string_view utf8);
