#include "listing/listingpage.h"

#include "core/settings.h"
#include "listing/picturestatus.h"
#include "pictures/httpcaptureserver.h"
#include "platform/notbuilt.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

listing_page::listing_page(wxWindow* parent, const wxString& title, const wxString& description)
    : wxPanel(parent, 1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    fill_not_built_page(this, "The listing page");
    auto* title_label = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "title");
    auto* description_label = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "description");
    title_label->SetLabelText(title);
    description_label->SetLabelText(description);
    for (auto* label : {title_label, description_label}) {
        label->SetForegroundColour(*wxWHITE);
        GetSizer()->Add(label, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    }
    // Empty until the page counts its pictures.
    picture_status = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "pictureStatus");
    picture_status->SetForegroundColour(*wxWHITE);
    GetSizer()->Add(picture_status, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    research.set_price_boxes(price_text, bin_text, [this] {
        return !domestic_rows.empty() && domestic_rows.front().second ? domestic_rows.front().second->GetValue()
                                                                      : wxString();
    });
}

// The capture server goes first: its thread may still hand over a picture.
listing_page::~listing_page()
{
    capture_server.reset();
}

void listing_page::update_picture_status(int pictures, int part_minimum)
{
    picture_status->SetLabel(picture_status_text(pictures, part_minimum, read_registry_dword("Min Pictures", 0)));
}

void listing_page::on_active_order(wxCommandEvent&)
{
}

void listing_page::on_sold_order(wxCommandEvent&)
{
}
