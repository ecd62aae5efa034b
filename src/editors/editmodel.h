#pragma once
// The "Edit model" dialog: edits a vehicle model in place; ShowModal gives
// wxID_OK when the user accepted.
#include <wx/dialog.h>

struct model;

class editmodel : public wxDialog {
public:
    editmodel(model* target, wxWindow* parent);
    int ShowModal() override;

private:
    model* target_;
};
