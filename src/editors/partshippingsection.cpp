/*
 * Builds one shipping box (domestic or international) of the part template editor over a
 * shippingdetails block that it edits in place through the reference it holds. Each row keeps the
 * index of the option it shows, so the options and the rows stay parallel only through that index.
 * The Flat and Calculated radios go through set_flat, which refills every service list and shows
 * or hides the rates. "Add Another" appends a blank option and its row. read_rows copies the
 * widgets back into the options and stops at the first rate that is refused.
 */
#include "editors/partshippingsection.h"

#include "core/cdecimal.h"
#include "core/textutil.h"
#include "ebay/ebaydetails.h"
#include "ebay/shippingchoice.h"
#include "editors/partchecks.h"
#include "editors/partchoosers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>

// With no codes the option ships anywhere, so the label says "Worldwide" instead of being blank;
// otherwise the codes are joined with the separator given.
wxString ship_to_label(const std::vector<wxString>& codes, const wxString& separator)
{
    if (codes.empty())
        return "Worldwide";
    wxArrayString items;
    for (const wxString& c : codes)
        items.Add(c);
    return join_list(items, separator);
}

part_shipping_section::part_shipping_section(wxWindow* dialog, shippingdetails& block, bool international, bool bulk)
    : dialog_(dialog), block_(block), international_(international), bulk_(bulk)
{
    box_ = new wxStaticBoxSizer(wxVERTICAL, dialog, international ? "International shipping" : "Domestic shipping");
    wxWindow* parent = box_->GetStaticBox();
    auto* type_row = new wxBoxSizer(wxHORIZONTAL);
    type_row->Add(new wxStaticText(parent, wxID_ANY, "Type:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    flat_radio = new wxRadioButton(parent, wxID_ANY, "Flat", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    calculated_radio = new wxRadioButton(parent, wxID_ANY, "Calculated");
    type_row->Add(flat_radio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    type_row->Add(calculated_radio, 0, wxALIGN_CENTER_VERTICAL);
    box_->Add(type_row, 0, wxALL, 2);
    box_->Add(new wxStaticText(parent, wxID_ANY, "Service:"), 0, wxALL, 2);

    // Options without a service get no row; they are dropped on OK.
    for (std::size_t i = 0; i < block_.options.size(); ++i) {
        const wxString& service = block_.options[i].service;
        if (!service.empty() && service != "-")
            make_row(i, true);
    }
    add_button = new wxButton(parent, wxID_ANY, "Add Another");
    box_->Add(add_button, 0, wxALL, 2);
    add_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { add_row(); });
    flat_radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { set_flat(true); });
    calculated_radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { set_flat(false); });

    (block_.flat ? flat_radio : calculated_radio)->SetValue(true);
    // The radio is set with SetValue, which does not run the bound handlers, so the lists and rate
    // boxes below are prepared by hand.
    if (international_) {
        // International rows keep their rate boxes until the type is switched.
        for (std::size_t r = 0; r < rows.size(); ++r)
            fill_services(r, block_.flat);
    } else {
        const bool flat = block_.flat;
        for (std::size_t r = 0; r < rows.size(); ++r)
            fill_services(r, flat);
        show_rates(flat);
        // The Free Shipping box starts ticked only for a calculated block whose first shown option
        // has a zero rate, and it is visible only under Calculated.
        if (!rows.empty() && rows[0].free_shipping) {
            rows[0].free_shipping->SetValue(!flat && block_.options[rows[0].option].rate.zero());
            rows[0].free_shipping->Show(!flat);
        }
    }
}

void part_shipping_section::make_row(std::size_t option, bool opening)
{
    wxWindow* parent = box_->GetStaticBox();
    const shippingoption& o = block_.options[option];
    row r;
    r.option = option;
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    // index is rows.size() before the push_back at the end, so it is this row's own position,
    // which choose_locations expects.
    if (international_) {
        std::vector<wxString> codes(o.locations.begin(), o.locations.end());
        r.ship_to = new wxButton(parent, wxID_ANY, ship_to_label(codes, ","));
        line->Add(r.ship_to, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
        const std::size_t index = rows.size();
        r.ship_to->Bind(wxEVT_BUTTON, [this, index](wxCommandEvent&) { choose_locations(index); });
    }
    // A row being opened shows its stored service as the only item until fill_services refills the
    // list; a new row starts blank.
    const wxString shown = opening ? o.service : wxString();
    r.service = new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxCB_READONLY, wxDefaultValidator, "comboBox");
    if (!shown.empty()) {
        r.service->Append(shown);
        r.service->SetSelection(0);
    }
    line->Add(r.service, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    r.rate_label = new wxStaticText(parent, wxID_ANY, "Rate:");
    line->Add(r.rate_label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    r.rate = new wxTextCtrl(parent, wxID_ANY, rate_text(o.rate));
    line->Add(r.rate, 0, wxALIGN_CENTER_VERTICAL);
    // Only the first domestic row gets Free Shipping, because rows is still empty when it is made.
    if (!international_ && rows.empty()) {
        r.free_shipping = new wxCheckBox(parent, wxID_ANY, "Free Shipping");
        line->Add(r.free_shipping, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        r.free_shipping->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { on_free_shipping(e.IsChecked()); });
    }
    // Once add_button exists it is the last item in the box, so the row goes just above it. For
    // example, the type row, the Service label, two rows and the button make 5 items, so the row
    // is inserted at 4. In the constructor add_button is still null, so the row is appended.
    const int before = add_button ? int(box_->GetItemCount()) - 1 : int(box_->GetItemCount());
    box_->Insert(before, line, 0, wxEXPAND | wxALL, 2);
    rows.push_back(r);
}

void part_shipping_section::fill_services(std::size_t r, bool flat)
{
    wxComboBox* box = rows[r].service;
    // The trimmed current choice is passed on, so shipping_choice_items can select it again in the
    // new list; a negative selection leaves nothing selected.
    wxString previous = box->GetValue();
    previous.Trim(true).Trim(false);
    // The first domestic row always offers a real service first.
    const bool add_dash = international_ || r > 0;
    const shipping_choice filled =
        shipping_choice_items(read_shipping_services(), previous, flat, international_, add_dash, bulk_);
    box->Clear();
    for (const shipping_choice_item& item : filled.items)
        box->Append(item.text);
    if (filled.selection >= 0)
        box->SetSelection(filled.selection);
}

void part_shipping_section::show_rates(bool show)
{
    for (const row& r : rows) {
        r.rate_label->Show(show);
        r.rate->Show(show);
    }
}

// Fit after Layout lets the dialog grow or shrink with rows and rate boxes that are shown or
// hidden.
void part_shipping_section::relayout()
{
    dialog_->Layout();
    dialog_->Fit();
}

void part_shipping_section::set_flat(bool flat)
{
    // Both the block and chosen_flat_ take the choice, and the radio is set again so that the
    // right one is on when this is called from code.
    block_.flat = flat;
    chosen_flat_ = flat;
    (flat ? flat_radio : calculated_radio)->SetValue(true);
    for (std::size_t r = 0; r < rows.size(); ++r)
        fill_services(r, flat);
    show_rates(flat);
    if (!international_) {
        if (!flat) {
            // A ticked Free Shipping keeps its first rate at 0.
            for (const row& r : rows)
                r.rate->ChangeValue(r.free_shipping && r.free_shipping->GetValue() ? "0" : "1");
        }
        if (!rows.empty() && rows[0].free_shipping)
            rows[0].free_shipping->Show(!flat);
    }
    relayout();
}

void part_shipping_section::add_row()
{
    // The blank option gets its row with opening false, so the service list comes only from
    // fill_services with the block's current type.
    block_.options.push_back(shippingoption{});
    make_row(block_.options.size() - 1, false);
    fill_services(rows.size() - 1, block_.flat);
    relayout();
}

void part_shipping_section::on_free_shipping(bool checked)
{
    if (rows.empty())
        return;
    wxTextCtrl* rate = rows[0].rate;
    // Only the leading whole number counts. For example, with "2.50" whole is 2, so ticking sets
    // "0"; unticking a rate of "0.75" (whole 0) sets "1". ChangeValue sends no text event.
    const int whole = leading_int(to_utf8(rate->GetValue()));
    if (checked && whole != 0)
        rate->ChangeValue("0");
    else if (!checked && whole == 0)
        rate->ChangeValue("1");
}

void part_shipping_section::choose_locations(std::size_t r)
{
    if (r >= rows.size())
        return;
    // The map is ordered by description, and the two arrays are filled side by side, so a
    // selection index picks the matching code.
    const std::map<wxString, wxString> locations = read_shipping_locations();
    wxArrayString descriptions;
    std::vector<wxString> codes;
    for (const auto& [description, code] : locations) {
        descriptions.Add(description);
        codes.push_back(code);
    }
    wxMultiChoiceDialog chooser(dialog_, "Select Locations:", "Partwright", descriptions);
    // Cancel keeps the old locations. OK replaces them with exactly the ticked ones, and ticking
    // none labels the row "Worldwide".
    if (chooser.ShowModal() != wxID_OK)
        return;
    shippingoption& o = block_.options[rows[r].option];
    o.locations.clear();
    std::vector<wxString> chosen;
    for (int i : chooser.GetSelections()) {
        o.locations.insert(codes[i]);
        chosen.push_back(codes[i]);
    }
    rows[r].ship_to->SetLabel(ship_to_label(chosen, ", "));
    relayout();
}

part_shipping_section::refused_rate part_shipping_section::read_rows()
{
    // Rows are read in order and each is written into its option before its rate is checked. A
    // refusal returns the rate box and the reason, leaving the earlier rows already written; an
    // empty result means every rate was taken.
    for (const row& r : rows) {
        shippingoption& o = block_.options[r.option];
        o.service = r.service->GetValue();
        if (std::string refusal = read_price_text(r.rate->GetValue(), bulk_, o.rate, "Shipping rate"); !refusal.empty())
            return {r.rate, std::move(refusal)};
    }
    return {};
}
