#include "app/wizarddialogs.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

namespace {

wizard_dialogs& replacements()
{
    static wizard_dialogs d;
    return d;
}

wxWindow* top_window()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

}

void wizard_message(const wxString& text)
{
    if (replacements().message) {
        replacements().message(text);
        return;
    }
    wxMessageBox(text, "Message", wxOK | wxCENTRE, top_window());
}

oem_answer ask_keep_oem()
{
    if (replacements().keep_oem)
        return replacements().keep_oem();
    wxRichMessageDialog dialog(top_window(),
                               "eBay no longer allows Brand:OEM. Would you like to still include OEM in title?",
                               "Message", wxOK | wxCANCEL | wxICON_QUESTION | wxCENTRE);
    dialog.ShowCheckBox("Don't show again", false);
    oem_answer answer;
    answer.keep = dialog.ShowModal() == wxID_OK;
    answer.dont_show_again = dialog.IsCheckBoxChecked();
    return answer;
}

void set_wizard_dialogs_for_tests(wizard_dialogs dialogs)
{
    replacements() = std::move(dialogs);
}
