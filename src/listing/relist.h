#pragma once
// Listing a part again from its history record (settings/historyrecords.h):
// the texts its prices give the price boxes.
#include <wx/string.h>

struct history_listing;

// Cents as the price boxes show dollars: 1999 -> "19.99", 2000 -> "20".
wxString cents_text(int cents);

// The texts of the price box and the Buy It Now box: with a Buy It Now box the
// start price goes to the price box and the Buy It Now price to its own box;
// without one the Buy It Now price goes to the price box.
struct relist_prices {
    wxString price;
    wxString buy_it_now;   // empty without a Buy It Now box
};
relist_prices relist_price_texts(const history_listing& record, bool has_buy_it_now_box);
