#pragma once
// The entry editor of the conditions, tags and damages lists ("Edit
// condition"): edits the entry in place. `groups` fill the Group box;
// `conditionlist` adds the eBay condition, chosen among the condition values
// of `categoryid`. ShowModal gives wxID_OK when the user accepted.
#include <wx/arrstr.h>
#include <wx/dialog.h>

struct tag;

class edittag : public wxDialog {
public:
    edittag(wxWindow* parent, tag* target, const wxArrayString& groups, bool conditionlist, wxString categoryid);
    int ShowModal() override;

private:
    tag* target_;
};
