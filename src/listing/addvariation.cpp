/*
 * Lays out a four-row form whose boxes are bound by validators to the fields of `variation`, so OK
 * writes the typed texts straight into it; the part number is prefilled and disabled.
 */
#include "listing/addvariation.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

addvariation::addvariation(wxWindow* parent, const wxString& number)
    : wxDialog(parent, wxID_ANY, "Add Variation", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    // Set before the boxes are built, because each box starts with its target's current text.
    variation.mpn = number;
    auto* grid = new wxGridBagSizer(4, 4);
    // The validator holds the target pointer: required fields refuse empty text, and a passing OK
    // transfers each box back into its field.
    auto field = [&](int row, const wxString& label, wxString* target, bool required, bool enabled) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), wxGBPosition(row, 0), wxDefaultSpan,
                  wxALIGN_CENTER_VERTICAL | wxALL, 4);
        auto* text = new wxTextCtrl(this, wxID_ANY, *target, wxDefaultPosition, wxSize(260, -1), 0,
                                    wxTextValidator(required ? wxFILTER_EMPTY : wxFILTER_NONE, target));
        text->Enable(enabled);
        grid->Add(text, wxGBPosition(row, 1), wxDefaultSpan, wxEXPAND | wxALL, 4);
        return text;
    };
    field(0, "Manufacturer Part Name", &variation.variation, true, true);
    field(1, "Manufacturer Part Number", &variation.mpn, false, false);
    field(2, "Old Manufacturer Part Number", &variation.old_mpn, false, true);
    field(3, "Reference URL", &variation.url, true, true);
    grid->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxGBPosition(4, 0), wxGBSpan(1, 2),
              wxALIGN_RIGHT | wxALL, 4);
    // Only the box column stretches when the dialog is resized.
    grid->AddGrowableCol(1);
    SetSizerAndFit(grid);
}
