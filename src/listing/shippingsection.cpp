/*
 * Builds the shipping panel as a column sizer holding, for each side, a header with its Flat and
 * Calculated buttons, its rows and an "Add Another" button, with the save button beside the
 * column. The domestic and international vectors hold the rows in the order of their lines.
 * make_row places a line from the vector sizes before the new row is pushed, and its caller pushes
 * the returned row. Switching a mode refills every service box of that side, and rows() reads the
 * controls back into shipping_rows for saving.
 */
#include "listing/shippingsection.h"


#include "core/part.h"
#include "core/settings.h"
#include "ebay/ebaydetails.h"
#include "listing/shippingchoicebox.h"
#include "listing/shippingrowmodel.h"
#include "platform/modaldialogs.h"
#include "platform/programname.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/clntdata.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

}

shipping_section::shipping_section(wxWindow* parent, const part& templ, std::function<void()> save_for_part)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    const shipping_rows start = shipping_rows_for_part(templ);
    const bool no_international = setting::no_international_shipping.on();

    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    column = new wxBoxSizer(wxVERTICAL);

    // wxRB_GROUP on each Flat button starts a new radio group, so the domestic and international
    // pairs are chosen independently.
    auto header = [this](const char* label, wxRadioButton*& flat, wxRadioButton*& calculated) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        flat = new wxRadioButton(this, wxID_ANY, "Flat", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        calculated = new wxRadioButton(this, wxID_ANY, "Calculated");
        line->Add(flat, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        line->Add(calculated, 0, wxALIGN_CENTER_VERTICAL);
        column->Add(line, 0, wxBOTTOM, 2);
    };

    // Domestic: header, rows, "Add Another".
    header("Domestic Shipping:", domestic_flat, domestic_calculated);
    for (const shipping_row& r : start.domestic)
        domestic.push_back(make_row(false, r.service, r.rate));
    auto* add_domestic = new wxButton(this, wxID_ANY, "Add Another");
    column->Add(add_domestic, 0, wxBOTTOM, 6);
    add_domestic->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { add_domestic_row(); });
    refill(domestic, templ.domestic.flat, false);
    (start.domestic_flat ? domestic_flat : domestic_calculated)->SetValue(true);
    domestic_flat->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        set_domestic_flat(true);
        event.Skip();   // the form notes the change
    });
    domestic_calculated->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        set_domestic_flat(false);
        event.Skip();   // the form notes the change
    });

    // International: header, rows, "Add Another".
    header("International Shipping:", international_flat, international_calculated);
    for (const shipping_row& r : start.international) {
        international.push_back(make_row(true, r.service, r.rate));
        // The row just pushed is the last one; set_locations also writes its label on the ship-to
        // button.
        set_locations(international.size() - 1, r.locations);
    }
    auto* add_international = new wxButton(this, wxID_ANY, "Add Another");
    column->Add(add_international, 0);
    add_international->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { add_international_row(); });
    // shipping_rows_for_part gives no international rows when this setting is on, so there are no
    // boxes to refill here.
    if (no_international) {
        // Neither mode is chosen: GTK always selects the first button of a
        // group, so a hidden third one takes the selection.
        auto* none = new wxRadioButton(this, wxID_ANY, "");
        none->Hide();
        none->SetValue(true);
    } else {
        (start.international_flat ? international_flat : international_calculated)->SetValue(true);
        // International boxes are filled for the mode the button shows, unlike the domestic ones
        // above.
        refill(international, start.international_flat, true);
    }
    international_flat->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        set_international_flat(true);
        event.Skip();   // the form notes the change
    });
    international_calculated->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        set_international_flat(false);
        event.Skip();   // the form notes the change
    });

    outer->Add(column, 1, wxEXPAND);
    auto* save = new wxButton(this, wxID_ANY, "Save\nfor\npart", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    outer->Add(save, 0, wxEXPAND | wxLEFT, 6);
    save->Bind(wxEVT_BUTTON, [save_for_part = std::move(save_for_part)](wxCommandEvent&) {
        if (save_for_part)
            save_for_part();
    });
    SetSizer(outer);
}

// The caller pushes the returned row onto the matching vector after this call, because the index
// and position below count only the rows before it.
shipping_section::row shipping_section::make_row(bool international_row, const wxString& service, const wxString& rate)
{
    row r;
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    if (international_row) {
        // The new row's index is the size before the push; on_worldwide checks it against the
        // vector.
        const std::size_t index = international.size();
        r.locations_button = new wxButton(this, wxID_ANY, "Worldwide", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
        r.locations_button->Bind(wxEVT_BUTTON, [this, index](wxCommandEvent&) { on_worldwide(index); });
        line->Add(r.locations_button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    }
    r.service = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(160, -1));
    // The given service is shown as the only item until the box is refilled; an empty service
    // leaves the box without items.
    if (!service.empty()) {
        r.service->Append(service);
        r.service->SetSelection(0);
    }
    line->Add(r.service, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    line->Add(new wxStaticText(this, wxID_ANY, "Rate:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    r.rate = new wxTextCtrl(this, wxID_ANY, rate);
    const wxSize best = r.rate->GetBestSize();
    // Uses a third of the natural width, at least 60: a best width of 240 gives 80, and one of 150
    // gives 60.
    r.rate->SetInitialSize(wxSize(std::max(60, best.x / 3), best.y));
    line->Add(r.rate, 0, wxALIGN_CENTER_VERTICAL);
    // Under the last row of its side.
    const int position = international_row ? international_row_position(domestic.size(), international.size())
                                           : domestic_row_position(domestic.size());
    column->Insert(static_cast<size_t>(position), line, 0, wxEXPAND | wxBOTTOM, 2);
    return r;
}

// The fourth argument is false only for the first domestic row; international rows get it true at
// every index.
void shipping_section::refill(std::vector<row>& rows, bool flat, bool international_rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        fill_shipping_services(rows[i].service, flat, international_rows, international_rows || i > 0, false);
}

void shipping_section::add_domestic_row()
{
    domestic.push_back(make_row(false, "", ""));
    fill_shipping_services(domestic.back().service, domestic_flat->GetValue(), false, domestic.size() > 1, false);
    // Both the parent and the panel are laid out, so the added line takes its place on the page.
    GetParent()->Layout();
    Layout();
}

void shipping_section::add_international_row()
{
    international.push_back(make_row(true, "", ""));
    // When neither international button is chosen, GetValue is false and the row is filled as
    // calculated.
    fill_shipping_services(international.back().service, international_flat->GetValue(), true, true, false);
    GetParent()->Layout();
    Layout();
}

void shipping_section::set_domestic_flat(bool flat)
{
    (flat ? domestic_flat : domestic_calculated)->SetValue(true);
    refill(domestic, flat, false);
}

void shipping_section::set_international_flat(bool flat)
{
    (flat ? international_flat : international_calculated)->SetValue(true);
    refill(international, flat, true);
}

void shipping_section::on_worldwide(std::size_t index)
{
    // An out-of-range index is ignored.
    if (index >= international.size())
        return;
    const std::map<wxString, wxString> locations = read_shipping_locations();
    wxArrayString descriptions;
    // The descriptions come in the map's key order, so the dialog's selection indexes point back
    // into this same array.
    for (const auto& [description, code] : locations)
        descriptions.Add(description);
    wxMultiChoiceDialog dialog(wxGetTopLevelParent(this), "Select Locations:", wxString::FromUTF8(programname),
                               descriptions);
    // The index is checked again after the modal loop returns; Cancel leaves the row's codes and
    // label unchanged.
    if (platform::show_modal_for(this, dialog) != wxID_OK || index >= international.size())
        return;
    std::vector<wxString> chosen;
    for (int i : dialog.GetSelections())
        chosen.push_back(descriptions[static_cast<size_t>(i)]);
    const location_choice choice = choose_locations(locations, chosen);
    international[index].locations = choice.codes;
    international[index].locations_button->SetLabel(choice.label);
    Layout();
}

void shipping_section::set_locations(std::size_t index, const std::set<wxString>& codes)
{
    if (index >= international.size())
        return;
    international[index].locations = codes;
    international[index].locations_button->SetLabel(location_label(codes));
}

shipping_rows shipping_section::rows() const
{
    shipping_rows out;
    out.domestic_flat = domestic_flat->GetValue();
    // False both for "Calculated" and when the hidden button holds the selection.
    out.international_flat = international_flat->GetValue();
    auto read = [](const row& r) {
        shipping_row s;
        // The shown item's text, empty when no item is selected; save_block skips such a row.
        s.service = r.service->GetStringSelection();
        s.rate = r.rate->GetValue();
        // Domestic rows carry an empty set, since only international rows get codes.
        s.locations = r.locations;
        return s;
    };
    for (const row& r : domestic)
        out.domestic.push_back(read(r));
    for (const row& r : international)
        out.international.push_back(read(r));
    return out;
}

wxString shipping_section::first_domestic_rate() const
{
    return domestic.empty() ? wxString() : domestic.front().rate->GetValue();
}

wxChoice* shipping_section::service_box(bool international_row, std::size_t index) const
{
    const std::vector<row>& rows = international_row ? international : domestic;
    return index < rows.size() ? rows[index].service : nullptr;
}

wxTextCtrl* shipping_section::rate_box(bool international_row, std::size_t index) const
{
    const std::vector<row>& rows = international_row ? international : domestic;
    return index < rows.size() ? rows[index].rate : nullptr;
}

void shipping_section::restore_first_row(bool international_row, bool flat, const wxString& rate,
                                         const wxString& service_code)
{
    // The mode comes first because setting it refills the side's boxes, which would drop a
    // selection made earlier; it is set even when the side has no rows.
    if (international_row)
        set_international_flat(flat);
    else
        set_domestic_flat(flat);
    std::vector<row>& rows = international_row ? international : domestic;
    if (rows.empty())
        return;
    // ChangeValue writes the text without sending a text-changed event.
    rows.front().rate->ChangeValue(rate);
    wxChoice* box = rows.front().service;
    // Finds the item whose client data holds the code; when none does, the box keeps the selection
    // the refill left.
    for (unsigned i = 0; i < box->GetCount(); ++i) {
        auto* code = dynamic_cast<wxStringClientData*>(box->GetClientObject(i));
        if (code && code->GetData() == service_code) {
            box->SetSelection(static_cast<int>(i));
            break;
        }
    }
}
