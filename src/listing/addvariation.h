#pragma once
// "Add Variation": the part-number row of the specifics grid saved into the
// MPN database asks for the variation's name, old number and reference
// address; the number is the row's value and cannot be changed here.
#include "core/mpnentry.h"

#include <wx/dialog.h>

class addvariation : public wxDialog {
public:
    // The fields are copied into `variation` when OK passes validation (the
    // name and the reference address must not be empty).
    addvariation(wxWindow* parent, const wxString& number);
    mpnvariation variation;
};
