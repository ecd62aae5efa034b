#pragma once
// What a page does when no web browser starts: the address is shown, to be
// opened by hand, with a Copy button, in place of the toolkit's own error
// box with its error number.
#include <wx/dialog.h>
#include <wx/string.h>

class wxTextCtrl;

class no_browser_dialog : public wxDialog {
public:
    // "No web browser was found." above the address; Copy and Close.
    no_browser_dialog(wxWindow* parent, const wxString& address);

    wxTextCtrl* address_box() const { return address_; }
    // Puts the address on the clipboard; false when the clipboard is not available.
    bool copy_address();

private:
    wxString address_text_;
    wxTextCtrl* address_ = nullptr;
};

// Starts the default browser with the address, without the toolkit's error
// box; when none starts, shows no_browser_dialog (modal, over the active
// window). Returns whether a browser started. GUI thread.
bool launch_browser(const wxString& address);
