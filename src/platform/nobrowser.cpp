/*
 * Shows an address with Copy and Close buttons when the default browser does not start.
 * launch_browser tries the browser with logging silenced; on failure it shows no_browser_dialog
 * modally and waits for it to close.
 */
#include "platform/nobrowser.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

const int no_browser_width = 520;   // the text wraps; a long address never widens the window

}

no_browser_dialog::no_browser_dialog(wxWindow* parent, const wxString& address)
    : wxDialog(parent, wxID_ANY, "No web browser"), address_text_(address)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY,
                                  "No web browser was found. Open this address in a browser, or copy it:");
    text->Wrap(no_browser_width);
    top->Add(text, 0, wxALL, 12);
    address_ = new wxTextCtrl(this, wxID_ANY, address, wxDefaultPosition, wxSize(no_browser_width, 90),
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP);
    top->Add(address_, 0, wxLEFT | wxRIGHT | wxEXPAND, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* copy = new wxButton(this, wxID_COPY, "Copy");
    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { copy_address(); });
    buttons->Add(copy, 0, wxRIGHT, 8);
    auto* close = new wxButton(this, wxID_CANCEL, "Close");
    buttons->Add(close);
    top->Add(buttons, 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    // Escape and Close both end the dialog with wxID_CANCEL. Copy is the default button, so Enter
    // copies the address without closing the dialog.
    SetEscapeId(wxID_CANCEL);
    copy->SetDefault();
    copy->SetFocus();
    Centre();
}

bool no_browser_dialog::copy_address()
{
    // The locker opens the clipboard and closes it when it leaves scope. After SetData the
    // clipboard owns the data object.
    wxClipboardLocker locker;
    if (!locker)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(address_text_));
}

bool launch_browser(const wxString& address)
{
    bool started = false;
    {
        wxLogNull quiet;   // the failure is told below, not in a box of the toolkit's
        started = wxLaunchDefaultBrowser(address);
    }
    if (!started) {
        // The app's top window is only the fallback parent; the top-level window of the active
        // window wins, so the dialog opens over what the user is looking at.
        wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        if (wxWindow* active = wxGetActiveWindow())
            parent = wxGetTopLevelParent(active);
        no_browser_dialog dialog(parent, address);
        dialog.ShowModal();
    }
    return started;
}
