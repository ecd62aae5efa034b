#include "listing/priceproposal.h"

#include "core/moneytext.h"
#include "core/textutil.h"

#include <charconv>
#include <cmath>
#include <string>

double amount_or_zero(const wxString& text)
{
    return money_amount(to_utf8(text)).value_or(0);
}

priceproposal propose_price(unsigned total_cents, const wxString& rate_text, const wxString& price_text)
{
    const double rate = amount_or_zero(rate_text);
    const float total = static_cast<float>(total_cents) * 0.01f;
    const double whole = std::trunc((static_cast<double>(total) - rate) * 0.95);
    double integral = 0;
    const double cents = std::modf(amount_or_zero(price_text), &integral);
    const float price = static_cast<float>(whole + cents);
    return {wxString::FromUTF8(to_text(price)), wxString::FromUTF8(to_text(price * 3 * 0.5f))};
}
