#pragma once
// The "AK,PR,HI Surcharge" dialog: nine weight bands and nine size bands of
// extra shipping for Alaska, Puerto Rico and Hawaii, edited in place. OK
// moves the boxes into the two arrays (an empty box gives 0; each box takes
// an amount of 0 or more and refuses anything else with its message); Cancel
// leaves them as they were. Storing them is the Settings dialog's business.
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "settings/settingsvalues.h"

class surchargedlg : public wxDialog {
public:
    surchargedlg(wxWindow* parent, surcharge_bands& weight, surcharge_bands& size);

    wxTextCtrl* weight_boxes[9] = {};
    wxTextCtrl* size_boxes[9] = {};
};
