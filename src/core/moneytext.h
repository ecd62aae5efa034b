#pragma once
// Amounts of money as eBay and the maker's server read them.
#include <string>

// Dollars with at most two decimals, trailing zeros dropped, never in exponent
// form and always with a point, whatever the user's locale: 45.5 -> "45.5",
// 12345.67 -> "12345.67", 1000000 -> "1000000", 0.35f -> "0.35".
// A value that is not a finite number is written "0".
std::string money_text(double amount);
