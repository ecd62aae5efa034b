#pragma once
// The shipping section of the listing form: "Domestic Shipping:" and
// "International Shipping:", each with its "Flat" / "Calculated" buttons, a
// row per service offered (service box, "Rate:", rate box; an international
// row starts with its ship-to button) and "Add Another", and the button
// that saves the rows into the part template. GUI thread.
#include "listing/shippingblocks.h"

#include <wx/panel.h>
#include <wx/string.h>

#include <functional>
#include <set>
#include <vector>

class wxButton;
class wxChoice;
class wxRadioButton;
class wxSizer;
class wxTextCtrl;
struct part;

class shipping_section : public wxPanel {
public:
    // Rows as the template gives them (shipping_rows_for_part); the service
    // boxes are filled for the template's own domestic mode (a free-shipping
    // form may show "Flat" over calculated services until the user picks a
    // mode). save_for_part runs on "Save for part".
    shipping_section(wxWindow* parent, const part& templ, std::function<void()> save_for_part);

    // The rows as the user left them (service texts as shown).
    shipping_rows rows() const;
    // The rate of the first domestic row; empty when there is none.
    wxString first_domestic_rate() const;

    // Rows and modes (the button handlers, callable by tests).
    void add_domestic_row();
    void add_international_row();
    void set_domestic_flat(bool flat);
    void set_international_flat(bool flat);
    // The ship-to button of an international row: the "Select Locations:" dialog.
    void on_worldwide(std::size_t index);
    // Puts a listing sent before back into the first row of a side: its mode,
    // its rate and the service with that code (when the side has a row).
    void restore_first_row(bool international_row, bool flat, const wxString& rate, const wxString& service_code);
    // Sets the ship-to codes of an international row without the dialog.
    void set_locations(std::size_t index, const std::set<wxString>& codes);

    std::size_t domestic_count() const { return domestic.size(); }
    std::size_t international_count() const { return international.size(); }
    wxChoice* service_box(bool international_row, std::size_t index) const;
    wxTextCtrl* rate_box(bool international_row, std::size_t index) const;

private:
    struct row {
        wxChoice* service = nullptr;
        wxTextCtrl* rate = nullptr;
        wxButton* locations_button = nullptr;   // international rows
        std::set<wxString> locations;
    };
    row make_row(bool international, const wxString& service, const wxString& rate);
    void refill(std::vector<row>& rows, bool flat, bool international);

    wxSizer* column = nullptr;
    wxRadioButton* domestic_flat = nullptr;
    wxRadioButton* domestic_calculated = nullptr;
    wxRadioButton* international_flat = nullptr;
    wxRadioButton* international_calculated = nullptr;
    std::vector<row> domestic;
    std::vector<row> international;
};
