/*
 * Shows the seller what to do while the setup server waits for consent, and closes when that wait
 * is over. The constructor lays out the message, the address box and Copy button only when the
 * browser could not be started, and Cancel, then starts a 100 ms timer whose ticks call poll. poll
 * ends the modal loop with wxID_OK once the server stops serving. cancel tells the server first
 * and ends the loop with wxID_CANCEL. wait_for_consent polls once before showing the window, so an
 * outcome already known never opens it.
 */
#include "app/consentwait.h"

#include "platform/programname.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>

namespace {

const int window_width = 520;   // the text wraps; a long address never widens the window

}

// The server is held by reference and must outlive the dialog. timer_(this) sends its ticks to the
// dialog, where the wxEVT_TIMER binding below turns them into poll calls.
consent_wait_dialog::consent_wait_dialog(wxWindow* parent, setup_server& server, const std::string& address,
                                         bool browser_opened)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(programname)), server_(server), address_text_(address), timer_(this)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(
        this, wxID_ANY,
        browser_opened ? wxString("Sign in to eBay in your browser and allow Partwright access. Setup goes on when "
                                  "the browser comes back.")
                       : wxString("The browser could not be started. Open this address in a browser, sign in to eBay "
                                  "and allow Partwright access; setup goes on when the browser comes back."));
    text->Wrap(window_width);
    top->Add(text, 0, wxALL, 12);
    if (!browser_opened) {
        // wxTE_BESTWRAP lets an address without spaces break inside a word, so it stays within
        // window_width.
        address_ = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(address), wxDefaultPosition,
                                  wxSize(window_width, 90), wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP);
        top->Add(address_, 0, wxLEFT | wxRIGHT | wxEXPAND, 12);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    if (!browser_opened) {
        auto* copy = new wxButton(this, wxID_COPY, "Copy");
        copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { copy_address(); });
        buttons->Add(copy, 0, wxRIGHT, 8);
    }
    auto* cancel_button = new wxButton(this, wxID_CANCEL, "Cancel");
    cancel_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cancel(); });
    buttons->Add(cancel_button);
    top->Add(buttons, 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    // Escape acts as a click of the Cancel button, so it reaches cancel() and the server hears of
    // it just as it does for a click.
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { cancel(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { poll(); });
    timer_.Start(100);
    Centre();
}

bool consent_wait_dialog::poll()
{
    // A zero wait only checks and never blocks the GUI thread. Any outcome other than serving ends
    // the wait.
    if (server_.wait_for(std::chrono::milliseconds(0)) == setup_server::outcome::serving)
        return false;
    timer_.Stop();
    // The first poll runs before ShowModal, when there is no modal loop to end yet.
    if (IsModal())
        EndModal(wxID_OK);
    return true;
}

bool consent_wait_dialog::copy_address()
{
    wxClipboardLocker locker;
    if (!locker)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(address_text_)));
}

void consent_wait_dialog::cancel()
{
    server_.cancel();
    // The timer stops after the server is told. Once cancelled, the server no longer reports
    // serving, so without this a later tick could end the dialog with wxID_OK instead of
    // wxID_CANCEL.
    timer_.Stop();
    if (IsModal())
        EndModal(wxID_CANCEL);
}

void wait_for_consent(wxWindow* parent, setup_server& server, const std::string& address, bool browser_opened)
{
    consent_wait_dialog dialog(parent, server, address, browser_opened);
    // An outcome that is already known makes poll return true, so the window is never shown.
    if (!dialog.poll())
        dialog.ShowModal();
}

bool open_consent_in_browser(const std::string& address)
{
    wxLogNull quiet;   // a failure is shown in the waiting window, not in a box of its own
    return wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}
