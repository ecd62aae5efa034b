#pragma once
// Numbers at the start of a text, read as the C conversions read them
// (atoi, strtoll, atof): leading white space, an optional sign, then as much
// of a number as there is; nothing to read gives 0. Always in the C locale.
#include <cstdint>
#include <string_view>

// A whole decimal number; a value beyond the range saturates at its end.
std::int64_t leading_int64(std::string_view text);
// The same, saturated to the range of int.
int leading_int(std::string_view text);
// A decimal number with optional fraction and exponent ("12.5", "1e3").
double leading_double(std::string_view text);
