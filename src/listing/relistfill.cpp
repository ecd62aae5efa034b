// The listing page filled from a history record: prices, sizes, weights,
// quantity, Best Offer and the first row of each shipping block.
#include "ebay/shippingchoice.h"
#include "listing/listingpage.h"
#include "listing/relist.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

void set_text(wxTextCtrl* box, const wxString& text)
{
    if (box)
        box->ChangeValue(text);
}

// Selects the first entry of the box whose service code is `code`; nothing
// changes when none is.
void select_service(wxComboBox* box, const wxString& code)
{
    if (!box || code.empty())
        return;
    for (unsigned i = 0; i < box->GetCount(); ++i) {
        const wxString entry = box->GetString(i);
        if (entry == code || find_shipping_service(entry) == code) {
            box->SetSelection(static_cast<int>(i));
            return;
        }
    }
}

}

void listing_page::fill_from_history(const relist_record& record)
{
    const relist_prices prices = relist_price_texts(record, bin_text != nullptr);
    set_text(price_text, prices.price);
    set_text(bin_text, prices.buy_it_now);
    set_text(pounds_text, wxString::Format("%d", record.weight_major));
    set_text(ounces_text, wxString::Format("%d", record.weight_minor));
    set_text(depth_text, wxString::Format("%d", record.depth));
    set_text(length_text, wxString::Format("%d", record.length));
    set_text(width_text, wxString::Format("%d", record.width));
    set_text(quantity_text, wxString::Format("%d", record.quantity));
    if (best_offer_check)
        best_offer_check->SetValue(record.best_offer != 0);

    // A block's Flat or Calculated button, chosen as a click would choose it.
    const auto choose = [this](bool flat, wxRadioButton* flat_button, wxRadioButton* calculated_button,
                               void (listing_page::*on_flat)(wxCommandEvent&),
                               void (listing_page::*on_calculated)(wxCommandEvent&)) {
        wxRadioButton* button = flat ? flat_button : calculated_button;
        if (!button)
            return;
        button->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON);
        (this->*(flat ? on_flat : on_calculated))(click);
    };
    choose(record.domestic_flat != 0, domestic_flat, domestic_calculated, &listing_page::on_domestic_flat,
           &listing_page::on_domestic_calculated);
    if (!domestic_rows.empty()) {
        set_text(domestic_rows.front().second, cents_text(record.domestic_rate));
        select_service(domestic_rows.front().first, record.domestic_service);
    }

    choose(record.international_flat != 0, international_flat, international_calculated,
           &listing_page::on_international_flat, &listing_page::on_international_calculated);
    if (!international_rows.empty()) {
        set_text(std::get<0>(international_rows.front()), cents_text(record.international_rate));
        select_service(std::get<1>(international_rows.front()), record.international_service);
    }
}
