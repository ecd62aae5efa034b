#include "core/moneytext.h"

#include <charconv>
#include <cmath>

std::string money_text(double amount)
{
    if (!std::isfinite(amount))
        return "0";
    // to_chars is locale-independent; fixed notation never uses an exponent.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::fixed, 2);
    std::string text(buf, res.ptr);
    auto point = text.find('.');
    if (point != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}
