#pragma once
// The "Settings" dialog: edits and writes the seller, listing, shipping,
// return and picture settings (among them "Use Salvagedesk").
#include <wx/dialog.h>

class settingsdlg : public wxDialog {
public:
    explicit settingsdlg(wxWindow* parent);
    int ShowModal() override;
};
