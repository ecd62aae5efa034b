/*
 * Writes a history record's prices, kept in cents, as box texts, and routes them by whether a Buy
 * It Now box exists.
 */
#include "listing/relist.h"

#include "core/moneytext.h"
#include "settings/historyrecords.h"

wxString cents_text(int cents)
{
    return wxString::FromUTF8(money_text(cents / 100.0));
}

relist_prices relist_price_texts(const history_listing& record, bool has_buy_it_now_box)
{
    if (has_buy_it_now_box)
        return {cents_text(record.start_price), cents_text(record.bin_price)};
    return {cents_text(record.bin_price), wxString()};
}
