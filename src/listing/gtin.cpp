/*
 * Sums the digits from the right with weights 1, 3, 1, ..., the check digit weighted 1. Any
 * non-digit fails, and a sum ending in 0 passes.
 */
#include "listing/gtin.h"

bool is_gtin(const wxString& code)
{
    const size_t n = code.length();
    if (n != 8 && n != 12 && n != 13 && n != 14 && n != 17 && n != 18)
        return false;
    int sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const wxUniChar c = code[n - 1 - i];
        if (c < '0' || c > '9')
            return false;
        const int digit = static_cast<int>(c.GetValue() - '0');
        sum += i % 2 == 1 ? 3 * digit : digit;
    }
    return sum % 10 == 0;
}
