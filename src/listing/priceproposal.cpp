#include "listing/priceproposal.h"

#include "core/textutil.h"

#include <charconv>
#include <cmath>
#include <string>

double leading_decimal(const wxString& text)
{
    const std::string s = to_utf8(text);
    size_t start = s.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    if (s[start] == '+')
        ++start;
    double value = 0;
    const auto result = std::from_chars(s.data() + start, s.data() + s.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

priceproposal propose_price(unsigned total_cents, const wxString& rate_text, const wxString& price_text)
{
    const double rate = leading_decimal(rate_text);
    const float total = static_cast<float>(total_cents) * 0.01f;
    const double whole = std::trunc((static_cast<double>(total) - rate) * 0.95);
    double integral = 0;
    const double cents = std::modf(leading_decimal(price_text), &integral);
    const float price = static_cast<float>(whole + cents);
    return {wxString::FromUTF8(to_text(price)), wxString::FromUTF8(to_text(price * 3 * 0.5f))};
}
