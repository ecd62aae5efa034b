#pragma once
// One shipping block of the part template editor ("Domestic shipping" or
// "International shipping"): the Flat/Calculated switch, a row per option
// (service, rate; "Free Shipping" on the first domestic row; the ship-to
// button on international rows) and "Add Another".
//
// Each row edits the option at its own index of the block, so rows stay
// with their options when Add Another grows the list. The switch and Add
// Another change the block at once; the rows are read into it on OK.
#include "core/shipping.h"

#include <wx/string.h>

#include <optional>
#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

class part_shipping_section {
public:
    // Builds the box for the block in the dialog; `block` must outlive the
    // section. With builtin nothing is disabled: shipping stays editable.
    part_shipping_section(wxWindow* dialog, shippingdetails& block, bool international, bool bulk);

    wxStaticBoxSizer* box() const { return box_; }

    // The Flat and Calculated switch (also what the radio buttons do).
    void set_flat(bool flat);
    // The type the user switched to; unset while the type was not switched.
    std::optional<bool> chosen_flat() const { return chosen_flat_; }
    // Add Another: appends a default option and its row.
    void add_row();
    // The Free Shipping box of the first domestic row was ticked or cleared.
    void on_free_shipping(bool checked);
    // The ship-to chooser of an international row.
    void choose_locations(std::size_t row);

    // Reads every row's service and rate into its option; a rate box is a
    // money box of 0 or more (editors/partchecks.h read_price_text). The
    // first rate refused: its box and its message; a null box when all are
    // read. In bulk mode an empty rate reads as NaN (unchanged).
    struct refused_rate {
        wxTextCtrl* box = nullptr;
        std::string message;
    };
    refused_rate read_rows();

    struct row {
        std::size_t option = 0;
        wxComboBox* service = nullptr;
        wxStaticText* rate_label = nullptr;
        wxTextCtrl* rate = nullptr;
        wxCheckBox* free_shipping = nullptr;   // first domestic row only
        wxButton* ship_to = nullptr;           // international rows only
    };
    std::vector<row> rows;
    wxRadioButton* flat_radio = nullptr;
    wxRadioButton* calculated_radio = nullptr;
    wxButton* add_button = nullptr;

private:
    void make_row(std::size_t option, bool opening);
    void fill_services(std::size_t row, bool flat);
    void show_rates(bool show);
    void relayout();

    wxWindow* dialog_;
    shippingdetails& block_;
    bool international_;
    bool bulk_;
    wxStaticBoxSizer* box_ = nullptr;
    std::optional<bool> chosen_flat_;
};

// The label of a ship-to button: the codes joined by separator (a "," or
// "\" inside a code escaped with a backslash), or "Worldwide" for none.
wxString ship_to_label(const std::vector<wxString>& codes, const wxString& separator);
