// The listing form filled from a history record: prices, sizes, weights,
// quantity, Best Offer and the first row of each shipping block.
#include "ebay/shippingchoice.h"
#include "listing/listingformpanel.h"
#include "listing/relist.h"
#include "listing/shippingsection.h"
#include "settings/historyrecords.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

namespace {

// A missing box is skipped; ChangeValue sets the text without sending a text-changed event.
void set_text(wxTextCtrl* box, const wxString& text)
{
    if (box)
        box->ChangeValue(text);
}

// Selects the first entry of the box whose service code is `code`; nothing
// changes when none is.
void select_service(wxChoice* box, const wxString& code)
{
    if (!box || code.empty())
        return;
    for (unsigned i = 0; i < box->GetCount(); ++i) {
        const wxString entry = box->GetString(i);
        // An entry matches when it is the code itself or when find_shipping_service maps it to the
        // code; the first match wins and the search stops.
        if (entry == code || find_shipping_service(entry) == code) {
            box->SetSelection(static_cast<int>(i));
            return;
        }
    }
}

}

void listing_form_panel::fill_from_history(const history_listing& record)
{
    // Whether the form has a Buy It Now box decides where the record's prices go.
    const relist_prices prices = relist_price_texts(record, bin_text != nullptr);
    set_text(price_text, prices.price);
    set_text(bin_text, prices.buy_it_now);
    // Weights, sizes and quantity are whole numbers and are written as plain integers.
    set_text(pounds_text, wxString::Format("%d", record.weight_major));
    set_text(ounces_text, wxString::Format("%d", record.weight_minor));
    set_text(depth_text, wxString::Format("%d", record.depth));
    set_text(length_text, wxString::Format("%d", record.length));
    set_text(width_text, wxString::Format("%d", record.width));
    set_text(quantity_text, wxString::Format("%d", record.quantity));
    if (best_offer_check)
        best_offer_check->SetValue(record.best_offer);
    // Without a shipping section only the fields above are filled.
    if (!shipping_part)
        return;
    // Domestic first, then international: each block gets its flat choice first, then the rate of
    // row 0, written from cents (1999 gives "19.99"), then the service of row 0. Other rows are
    // left as they are.
    for (const bool international : {false, true}) {
        if (international)
            shipping_part->set_international_flat(record.international_flat);
        else
            shipping_part->set_domestic_flat(record.domestic_flat);
        set_text(shipping_part->rate_box(international, 0),
                 cents_text(international ? record.international_rate : record.domestic_rate));
        select_service(shipping_part->service_box(international, 0),
                       international ? record.international_service : record.domestic_service);
    }
}
