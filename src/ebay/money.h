#pragma once
// Amounts of money as eBay and the maker's server read them.
#include "core/moneytext.h"

#include <string>

namespace ebay {

// money_text: at most two decimals, no exponent, C locale; "0" for a value
// that is not a finite number.
inline std::string format_money(double amount)
{
    return money_text(amount);
}

}
