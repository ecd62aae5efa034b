#pragma once
// The "Inventory Tag Options" dialog: what happens when a listing is created
// (open its page, print the custom tag, print tag styles A to D). OK writes
// the options to "Inventory Options"; Cancel and the close box write nothing.
#include <wx/checkbox.h>
#include <wx/dialog.h>

#include "settings/tagoptions.h"

class inventoryoptions : public wxDialog {
public:
    explicit inventoryoptions(wxWindow* parent);
    void EndModal(int code) override;

    wxCheckBox* none = nullptr;                          // "Show no confirmation (not recommended)"
    wxCheckBox* options[tag_option_count] = {};          // in bit order
    int mask = 0;

    // The handlers (tests call them after changing a box).
    void on_none(wxCommandEvent& event);
    void on_option(wxCommandEvent& event);
};
