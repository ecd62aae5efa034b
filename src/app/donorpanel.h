#pragma once
// The donor-vehicle panel of the tracker: six labelled boxes ("Name of
// Bike:", "Purchase Price:", "Year:", "Speedo Mileage:", "Title Mileage:",
// "Video:") in place of the year page. Its answer to Next is what the boxes
// hold. GUI thread only.
#include "app/pagecontext.h"
#include "app/recentbike.h"
#include "app/wizardpage.h"
#include "app/wizardsteps.h"

#include <wx/panel.h>

class wxTextCtrl;

class donor_panel : public wxPanel, public wizard_page {
public:
    // The panel as a page of the frame, its first box focused.
    explicit donor_panel(const page_context& ctx);

    // Fills the boxes from the record (null: the name and zeros).
    void show_record(const wxString& name, const recentbike* record);
    // What the boxes hold.
    donor_fields fields() const;
    // The session it was built from, with what the boxes hold.
    wizard_choice choice() const override;

private:
    const listing_session session;
    wxTextCtrl* name = nullptr;
    wxTextCtrl* price = nullptr;
    wxTextCtrl* year = nullptr;
    wxTextCtrl* speedo = nullptr;
    wxTextCtrl* title_mileage = nullptr;
    wxTextCtrl* video = nullptr;
};
