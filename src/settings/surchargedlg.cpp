/*
 * Builds a dialog of eighteen amount boxes, nine per row for weight and size, each bound through
 * surcharge_validator to one element of the caller's two arrays by reference. wxWidgets fills the
 * boxes through the validators when the dialog initialises, and on OK validates every box and then
 * transfers the readings back, so the arrays must outlive the dialog.
 */
#include "settings/surchargedlg.h"

#include "core/moneytext.h"
#include "core/textutil.h"
#include "platform/messageboxes.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/validate.h>

namespace {

const char* const weight_bands[9] = {"1", "2", "3", "4", "5-10", "11-20", "21-30", "31-50", "50+"};
const char* const size_bands[9] = {"1-10", "11-20", "21-30", "31-40", "41-50", "51-60", "61-70", "71-80", "80+"};

// A surcharge box: a money box of 0 or more (empty is 0), shown without
// trailing zeros and empty for 0; a text it cannot take is refused with its
// own message and keeps the dialog open.
class surcharge_validator : public wxValidator {
public:
    explicit surcharge_validator(money& value) : value_(value) {}
    // The control keeps this clone, which must refer to the same money so that its transfers reach
    // the caller's array.
    wxObject* Clone() const override { return new surcharge_validator(value_); }

    bool TransferToWindow() override
    {
        // ChangeValue sets the text without a text-changed event; a zero amount shows as an empty
        // box, which reads back as 0.
        box()->ChangeValue(value_.zero() ? wxString() : wxString::FromUTF8(money_text(value_)));
        return true;
    }
    bool Validate(wxWindow* parent) override
    {
        const money_box_reading read = reading();
        if (read.amount)
            return true;
        box()->SetFocus();
        // The refusal names "Surcharge" because reading passes that label to read_money_box.
        platform::message_box(wxString::FromUTF8(read.refusal), "Message", wxOK, parent);
        return false;
    }
    bool TransferFromWindow() override
    {
        const money_box_reading read = reading();
        // An unreadable text leaves the amount untouched.
        if (!read.amount)
            return false;
        value_ = *read.amount;
        return true;
    }

private:
    wxTextCtrl* box() const { return static_cast<wxTextCtrl*>(GetWindow()); }
    money_box_reading reading() const
    {
        return read_money_box(to_utf8(box()->GetValue()), "Surcharge", money_range::zero_or_more);
    }

    money& value_;
};

wxTextCtrl* amount_box(wxWindow* parent, money& value)
{
    auto* box = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, surcharge_validator(value));
    // A third of the default width keeps the eleven columns narrow.
    box->SetInitialSize(wxSize(box->GetBestSize().x / 3, -1));
    return box;
}

void add_labels(wxWindow* parent, wxFlexGridSizer* grid, const char* const (&labels)[9], const char* unit)
{
    grid->AddSpacer(0);
    for (const char* label : labels)
        grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_HORIZONTAL);
    grid->Add(new wxStaticText(parent, wxID_ANY, unit));
}

}

surchargedlg::surchargedlg(wxWindow* parent, surcharge_bands& weight, surcharge_bands& size)
    : wxDialog(parent, wxID_ANY, "Partwright")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Alaska, Puerto Rico, Hawaii surcharge:"), 0, wxALL, 5);
    top->Add(new wxStaticText(this, wxID_ANY,
                              "Enter a dollar amount in each box... the higher of the two values will be used."),
             0, wxLEFT | wxRIGHT | wxBOTTOM, 5);

    // Eleven columns: each box row is a label, nine boxes and a spacer, and each label row is a
    // spacer, nine band labels and the unit.
    auto* grid = new wxFlexGridSizer(11, 4, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, "By Weight:"), 0, wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 9; ++i)
        grid->Add(weight_boxes[i] = amount_box(this, weight[i]));
    grid->AddSpacer(0);
    add_labels(this, grid, weight_bands, "lb");
    grid->Add(new wxStaticText(this, wxID_ANY, "By Size:\n(Length+Girth)"), 0, wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 9; ++i)
        grid->Add(size_boxes[i] = amount_box(this, size[i]));
    grid->AddSpacer(0);
    add_labels(this, grid, size_bands, "in");
    top->Add(grid, 0, wxALL, 5);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
}
