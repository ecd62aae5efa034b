#pragma once
// The wizard's own dialogs: its plain messages and the question about an
// "OEM" brand tag. GUI thread. Tests put their own answers in place.
#include <wx/string.h>

#include <functional>

// A modal message box: the text, caption "Message", OK, centred.
void wizard_message(const wxString& text);

struct oem_answer {
    bool keep = false;              // OK: keep "OEM" in the title and go on
    bool dont_show_again = false;   // "Don't show again" was ticked
};

// "eBay no longer allows Brand:OEM. Would you like to still include OEM in
// title?" with OK, Cancel and an unticked "Don't show again".
oem_answer ask_keep_oem();

// Replaces the dialogs (empty functions restore the real ones).
struct wizard_dialogs {
    std::function<void(const wxString&)> message;
    std::function<oem_answer()> keep_oem;
};
void set_wizard_dialogs_for_tests(wizard_dialogs dialogs);
