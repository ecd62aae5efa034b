#pragma once
// The entry editor of the conditions, tags and damages lists ("Edit
// condition"): edits the entry in place. `groups` fill the Group box;
// `conditionlist` adds the eBay condition, chosen among the condition names
// of `categoryid` (asked of eBay off the GUI thread; the box fills when they
// arrive). ShowModal gives wxID_OK when the user accepted; only OK writes the
// entry.

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxComboBox;
class wxStaticText;
struct tag;

// The "Options:" entries; entry i stands for the order i - 2.
const wxArrayString& tag_order_options();

class edittag : public wxDialog {
public:
    edittag(wxWindow* parent, tag* target, const wxArrayString& groups, bool conditionlist, wxString categoryid);
    void EndModal(int code) override;

    tag* target;
    wxComboBox* position = nullptr;    // "Options:"
    wxComboBox* condition = nullptr;   // "Condition:" (conditions list only)
    // True while the condition names are being asked for.
    bool waiting() const { return waiting_; }

private:
    void show_names(const wxArrayString& names);

    wxStaticText* status_ = nullptr;
    bool waiting_ = false;
};
