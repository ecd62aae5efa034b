#pragma once
// The donor-vehicle panel of the tracker: six labelled boxes ("Name of
// Bike:", "Purchase Price:", "Year:", "Speedo Mileage:", "Title Mileage:",
// "Video:") in place of the year page. GUI thread only.
#include "app/recentbike.h"
#include "app/wizardsteps.h"

#include <wx/panel.h>

class wxTextCtrl;

class donor_panel : public wxPanel {
public:
    // The panel as a page of the frame, its first box focused.
    explicit donor_panel(wxWindow* frame);

    // Fills the boxes from the record (null: the name and zeros).
    void show_record(const wxString& name, const recentbike* record);
    // What the boxes hold.
    donor_fields fields() const;

private:
    wxTextCtrl* name = nullptr;
    wxTextCtrl* price = nullptr;
    wxTextCtrl* year = nullptr;
    wxTextCtrl* speedo = nullptr;
    wxTextCtrl* title_mileage = nullptr;
    wxTextCtrl* video = nullptr;
};
