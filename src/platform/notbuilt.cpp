/*
 * Builds the "not available in this build yet" sentence, shown either in a message box or as white
 * text centred on a black panel.
 */
#include "platform/notbuilt.h"

#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

wxString sentence(const wxString& what)
{
    return what + " is not available in this build yet.";
}

}

void show_not_built(const wxString& what)
{
    wxMessageBox(sentence(what), "Message", wxOK | wxCENTRE);
}

void fill_not_built_page(wxWindow* page, const wxString& what)
{
    page->SetBackgroundColour(*wxBLACK);
    auto* text = new wxStaticText(page, wxID_ANY, sentence(what));
    text->SetForegroundColour(*wxWHITE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The stretch spacers above and below centre the text vertically; the alignment flag centres
    // it across.
    sizer->AddStretchSpacer();
    sizer->Add(text, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->AddStretchSpacer();
    page->SetSizer(sizer);
}

wxWindow* make_not_built_page(wxWindow* parent, const wxString& what)
{
    auto* page = new wxPanel(parent, 1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    fill_not_built_page(page, what);
    return page;
}
