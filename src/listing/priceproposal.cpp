#include "listing/priceproposal.h"

#include "core/moneytext.h"
#include "core/textutil.h"

#include <cstdint>

money amount_or_zero(const wxString& text)
{
    return money_value(to_utf8(text)).value_or(money());
}

priceproposal propose_price(std::int64_t total_cents, const wxString& rate_text, const wxString& price_text)
{
    const money left = money::from_cents(total_cents) - amount_or_zero(rate_text);
    // Whole dollars of 95 percent, toward zero, and the cents the box had
    // (with their sign).
    const std::int64_t whole_dollars = left.cents() * 95 / 10000;
    const money price = money::from_cents(whole_dollars * 100 + amount_or_zero(price_text).cents() % 100);
    return {wxString::FromUTF8(money_shown(price)), wxString::FromUTF8(money_shown(one_and_a_half_times(price)))};
}
