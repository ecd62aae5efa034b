#pragma once
// The window first-run setup shows while it waits for the seller's consent
// in the browser: what to do, the sign-in address with a Copy button when
// the browser could not be started, and Cancel. It ends by itself when the
// setup server's outcome is known.
#include "app/setupserver.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <string>

class wxTextCtrl;

class consent_wait_dialog : public wxDialog {
public:
    // browser_opened false: the address is shown to be opened by hand.
    consent_wait_dialog(wxWindow* parent, setup_server& server, const std::string& address, bool browser_opened);

    // Ends the dialog (wxID_OK) once the server's outcome is known; true then.
    bool poll();
    // The address as shown; null when the browser opened.
    wxTextCtrl* address_box() const { return address_; }
    // Puts the address on the clipboard; false when the clipboard is not available.
    bool copy_address();
    // Cancel: ends the server's wait as cancelled and the dialog.
    void cancel();

private:
    setup_server& server_;
    std::string address_text_;
    wxTextCtrl* address_ = nullptr;
    wxTimer timer_;
};

// Shows the dialog until the server's outcome is known or the user cancels.
void wait_for_consent(wxWindow* parent, setup_server& server, const std::string& address, bool browser_opened);

// Opens the address in the browser without wx's own error box; false when
// no browser could be started.
bool open_consent_in_browser(const std::string& address);
