#include "editors/choosetmplt.h"

#include "core/listingtemplates.h"
#include "core/resources.h"
#include "editors/templatechoice.h"
#include "platform/messageboxes.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// The page's address: it lets the page's own relative navigation after a
// click resolve (and be refused) instead of failing in its script. The
// ".invalid" name never reaches a network.
const char* const gallery_base = "https://gallery.invalid/";

}

choosetmplt::choosetmplt() : choosetmplt(listing_templates_folder()) {}

choosetmplt::choosetmplt(std::string templates_folder)
    : wxDialog(nullptr, wxID_ANY, "Choose template"), folder_(std::move(templates_folder))
{
    create_gallery();
}

void choosetmplt::create_gallery()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    view = platform::new_web_view(this);
    if (view) {
        view->window()->SetMinClientSize(wxSize(1021, 645));
        sizer->Add(view->window(), 1, wxEXPAND);
    } else {
        sizer->Add(new wxStaticText(this, wxID_ANY, "The templates cannot be shown: the web engine could not be loaded."),
                   1, wxALL, 20);
    }
    // Cancel (and Esc, also while the gallery has the focus) keeps the
    // current template.
    sizer->Add(CreateButtonSizer(wxCANCEL), 0, wxALIGN_RIGHT | wxALL, 4);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && IsModal()) {
            EndModal(wxID_CANCEL);
            return;
        }
        event.Skip();
    });
    SetSizerAndFit(sizer);
    if (!view)
        return;
    view->on_title = [this](const wxString& title) { on_title(title); };
    // The page goes on to "?x=..&y=.." after a click, for the setup server;
    // here the title has said all, so the page stays.
    view->on_navigating = [](const wxString& url) { return url == "about:blank" || url == gallery_base; };
    // The pictures travel inside the page, so the view needs no server and
    // no scheme of its own.
    const std::string page = gallery_page(load_resource("HTML", 107), png_data_address);
    view->set_page(wxString::FromUTF8(page), gallery_base);
}

void choosetmplt::on_title(const wxString& title)
{
    if (!IsModal())
        return;
    std::optional<std::string> text;
    try {
        text = template_for_title(title.utf8_string(), folder_);
    } catch (const std::exception& e) {
        // The user picks another one or cancels: the current template stays.
        platform::message_box(wxString::FromUTF8(e.what()), "Message", wxOK, this);
        return;
    }
    if (!text)
        return;
    html = *text;
    EndModal(wxID_OK);
}
