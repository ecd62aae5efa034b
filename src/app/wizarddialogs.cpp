/*
 * Shows the wizard's message box and its question about keeping "OEM" in the title, unless a test
 * has put its own functions in place. Each entry point first looks at the one shared set of
 * replacements and falls back to the real dialog only when the matching function is empty.
 */
#include "app/wizarddialogs.h"
#include "platform/messageboxes.h"

#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

namespace {

wizard_dialogs& replacements()
{
    // A function-local static: built on first use, shared by every call, and replaced as a whole
    // by set_wizard_dialogs_for_tests.
    static wizard_dialogs d;
    return d;
}

}

void wizard_message(const wxString& text)
{
    if (replacements().message) {
        replacements().message(text);
        return;
    }
    platform::message_box(text, "Message", wxOK | wxCENTRE, platform::seller_window());
}

oem_answer ask_keep_oem()
{
    if (replacements().keep_oem)
        return replacements().keep_oem();
    wxRichMessageDialog dialog(platform::seller_window(),
                               "eBay no longer allows Brand:OEM. Would you like to still include OEM in title?",
                               "Message", wxOK | wxCANCEL | wxICON_QUESTION | wxCENTRE);
    dialog.ShowCheckBox("Don't show again", false);
    oem_answer answer;
    // Cancel or closing the dialog gives keep false. The checkbox is read either way, so a tick
    // together with Cancel still reports dont_show_again.
    answer.keep = dialog.ShowModal() == wxID_OK;
    answer.dont_show_again = dialog.IsCheckBoxChecked();
    return answer;
}

void set_wizard_dialogs_for_tests(wizard_dialogs dialogs)
{
    replacements() = std::move(dialogs);
}
