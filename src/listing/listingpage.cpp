// The listing page. Stand-ins until it is built: the page says so and shows
// the title and description it was given (windows "title" and "description").
#include "app/mainframe.h"
#include "app/notbuilt.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

void mainframe::show_listing_page(wxString title, wxString description)
{
    delete_page_in_view();
    conditions_list = nullptr;
    tags_list = nullptr;
    damages_list = nullptr;
    wxWindow* page = make_not_built_page(this, "The listing page");
    auto* title_label = new wxStaticText(page, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "title");
    auto* description_label = new wxStaticText(page, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "description");
    title_label->SetLabelText(title);
    description_label->SetLabelText(description);
    for (auto* label : {title_label, description_label}) {
        label->SetForegroundColour(*wxWHITE);
        page->GetSizer()->Add(label, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    }
    SendSizeEvent();
}

void mainframe::on_active_order(wxCommandEvent&)
{
}

void mainframe::on_sold_order(wxCommandEvent&)
{
}
