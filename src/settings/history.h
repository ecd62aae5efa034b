#pragma once
// The "History" dialog over the listing history records. It returns wxID_OK
// with `chosen` set to a record's key when the user asks to list that record
// again; otherwise `chosen` stays empty.
#include <wx/dialog.h>
#include <wx/string.h>

class history : public wxDialog {
public:
    explicit history(int unused);
    int ShowModal() override;

    wxString chosen;
};
