#pragma once
// The part template editor ("Edit Part", or "Bulk Edit" with bulk): edits the
// template in place; `current` is the vehicle in view, kept but not read.
// ShowModal gives wxID_OK when the user accepted.
#include <wx/dialog.h>

struct model;
struct part;

class editpartdlg : public wxDialog {
public:
    editpartdlg(wxWindow* parent, part* target, const model* current, bool bulk);
    int ShowModal() override;

private:
    part* target_;
    const model* current_;
    bool bulk_;
};
