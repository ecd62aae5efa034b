#pragma once
// The "Customize" dialog (the Show filter). The caller sets the ten fields
// before ShowModal and reads them and `groups` after wxID_OK.
#include <wx/dialog.h>
#include <wx/string.h>

#include <map>

class customize : public wxDialog {
public:
    customize();
    int ShowModal() override;

    bool parts_builtin = false;
    bool parts_custom = false;
    bool parts_hidden = false;
    bool variations = false;
    bool conditions_builtin = false;
    bool conditions_custom = false;
    bool conditions_hidden = false;
    bool models_builtin = false;
    bool models_custom = false;
    bool models_hidden = false;
    // Part-template group name to shown, sorted by name.
    std::map<wxString, bool> groups;
};
