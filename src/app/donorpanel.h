#pragma once
// The donor-vehicle panel of the tracker: six labelled boxes ("Name of
// Bike:", "Purchase Price:", "Year:", "Speedo Mileage:", "Title Mileage:",
// "Video:") in place of the year page. Its Next checks the numbers in the
// boxes, stores them and posts the record to the maker's server; the parts
// page follows once the server has it. GUI thread only.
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
    // The session it was built from.
    wizard_choice choice() const;
    // Back: Home.
    back_step back_from(const listing_session& current) const override;
    // A box that holds no number is said and the panel stays; else the
    // record goes to the maker's server off the GUI thread and the parts
    // page follows, with the donor's numbers in the session, on the panel
    // of this session in view then, or the status line says it was not
    // opened (a failure is shown, the panel stays).
    void next(const page_context& current) override;

private:
    const page_context ctx;
    wxTextCtrl* name = nullptr;
    wxTextCtrl* price = nullptr;
    wxTextCtrl* year = nullptr;
    wxTextCtrl* speedo = nullptr;
    wxTextCtrl* title_mileage = nullptr;
    wxTextCtrl* video = nullptr;
};
