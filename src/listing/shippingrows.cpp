// Shipping rows of the listing form. Stand-ins until they are built.
#include "listing/listingpage.h"

std::pair<wxComboBox*, wxTextCtrl*> listing_page::add_shipping_row(int, bool, bool)
{
    return {nullptr, nullptr};
}

void listing_page::on_add_domestic_row(wxCommandEvent&)
{
}

void listing_page::on_add_international_row(wxCommandEvent&)
{
}

void listing_page::on_domestic_flat(wxCommandEvent&)
{
}

void listing_page::on_domestic_calculated(wxCommandEvent&)
{
}

void listing_page::on_international_flat(wxCommandEvent&)
{
}

void listing_page::on_international_calculated(wxCommandEvent&)
{
}

void listing_page::on_worldwide(int)
{
}
