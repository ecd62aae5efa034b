#include "app/donorpanel.h"

#include "core/textutil.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

donor_panel::donor_panel(const page_context& ctx)
    : wxPanel(&ctx.frame, 1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      session(ctx.session)
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    wxTextCtrl** boxes[] = {&name, &price, &year, &speedo, &title_mileage, &video};
    const char* labels[] = {"Name of Bike:",   "Purchase Price:", "Year:",
                            "Speedo Mileage:", "Title Mileage:",  "Video:"};
    for (int i = 0; i < 6; ++i) {
        auto* label = new wxStaticText(this, wxID_ANY, labels[i], wxDefaultPosition, wxDefaultSize, 0, "staticText");
        auto* box = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
        grid->Add(box, 1, wxEXPAND | wxALL, 6);
        *boxes[i] = box;
    }
    SetSizer(grid, true);
    name->SetFocus();
}

void donor_panel::show_record(const wxString& label, const recentbike* record)
{
    const recentbike empty;
    const recentbike& r = record ? *record : empty;
    name->SetValue(label);
    title_mileage->SetValue(wxString::Format("%u", unsigned(r.title_mileage)));
    year->SetValue(wxString::Format("%u", unsigned(r.year)));
    video->SetValue(from_utf8(r.video_url));
    speedo->SetValue(wxString::Format("%u", unsigned(r.speedo_mileage)));
    price->SetValue(wxString::Format("%u", unsigned(r.purchase_price)));
}

donor_fields donor_panel::fields() const
{
    donor_fields f;
    f.name = name->GetValue();
    f.price = price->GetValue();
    f.year = year->GetValue();
    f.speedo = speedo->GetValue();
    f.title_mileage = title_mileage->GetValue();
    f.video = video->GetValue();
    return f;
}

wizard_choice donor_panel::choice() const
{
    wizard_choice c;
    c.session = session;
    c.donor = fields();
    return c;
}
