#pragma once
// The "Customize" dialog (the Show filter). The caller sets the ten fields
// (show_choices_from_bits of "Show") before ShowModal and reads them and
// `groups` after wxID_OK; Cancel leaves them as they were set. The dialog
// writes neither the setting nor the templates.
#include "editors/showchoices.h"

#include <wx/dialog.h>
#include <wx/string.h>

#include <map>
#include <vector>

class wxCheckBox;

class customize : public wxDialog, public show_choices {
public:
    // The groups of the catalogue's part templates as they are cached now.
    customize();
    // These groups (template_groups) instead of the catalogue's.
    explicit customize(std::map<wxString, bool> groups);

    // Part-template group name to shown, sorted by name.
    std::map<wxString, bool> groups;

    // The boxes: the ten of show_choices in its field order, then one per
    // group in the order of groups.
    std::vector<wxCheckBox*> boxes;

private:
    void build();
};
