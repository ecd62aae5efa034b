#pragma once
// The price the listing page proposes when the seller picks a sold listing of
// the research lists: the sold total less the seller's own shipping rate,
// less five percent, in whole dollars, keeping the cents the Price field had.
#include "core/money.h"

#include <wx/string.h>

#include <cstdint>

// The amount of a box read as money (core/moneytext.h); 0 when it holds none.
money amount_or_zero(const wxString& text);

// Both written as the seller sees money (money_shown: two decimals).
struct priceproposal {
    wxString price;        // for the Price field
    wxString buy_it_now;   // for the Buy It Now field: one and a half times the price, to the cent
};

// total_cents: the research row's total in cents; rate_text: the Rate field of
// the first domestic shipping row; price_text: the Price field.
priceproposal propose_price(std::int64_t total_cents, const wxString& rate_text, const wxString& price_text);
