// Shipping rows of the listing form. Stand-ins until they are built.
#include "app/mainframe.h"

std::pair<wxComboBox*, wxTextCtrl*> mainframe::add_shipping_row(int, bool, bool)
{
    return {nullptr, nullptr};
}

void mainframe::on_add_domestic_row(wxCommandEvent&)
{
}

void mainframe::on_add_international_row(wxCommandEvent&)
{
}

void mainframe::on_domestic_flat(wxCommandEvent&)
{
}

void mainframe::on_domestic_calculated(wxCommandEvent&)
{
}

void mainframe::on_international_flat(wxCommandEvent&)
{
}

void mainframe::on_international_calculated(wxCommandEvent&)
{
}

void mainframe::on_worldwide(int)
{
}
