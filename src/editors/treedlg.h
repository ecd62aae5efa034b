#pragma once
// The "Select Category" dialog. Its parent is the application's top window.
// After it closes, `category` holds the chosen eBay category id (also when it
// was cancelled); wxID_OK means a category was chosen.
#include <wx/dialog.h>

class treedlg : public wxDialog {
public:
    treedlg();
    int ShowModal() override;

    int category = 0;
};
