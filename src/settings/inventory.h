#pragma once
// The inventory check tool; nothing is read back from it.
#include <wx/dialog.h>

class inventory : public wxDialog {
public:
    explicit inventory(wxWindow* parent);
    int ShowModal() override;
};
