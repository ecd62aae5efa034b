/*
 * Installs the program's sinks and supplies the two dialog callbacks the catalogue move uses. Both
 * do nothing off the GUI thread or before the application object exists; the question is then
 * answered "later" without asking.
 */
#include "app/programsinks.h"

#include "app/guinotices.h"
#include "app/guithreadrefusal.h"
#include "core/cataloguemove.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "ebay/accesstoken.h"
#include "ebay/storecategories.h"
#include "platform/messageboxes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/thread.h>

#include <memory>

namespace {

bool on_gui_thread()
{
    return wxTheApp && wxThread::IsMain();
}

catalogue_move_answer ask_in_dialog(const wxString& caption, const wxString& text)
{
    if (!on_gui_thread())
        return catalogue_move_answer::later;
    wxMessageDialog dialog(platform::seller_window(), text, caption, wxYES_NO | wxCANCEL);
    dialog.SetYesNoCancelLabels("&Yes", "&No", "Ask me &later");
    return catalogue_move_answer_of(dialog.ShowModal());
}

void show_progress_dialog(int value, int range)
{
    // One dialog is kept across calls. It is created at the first non-negative value with that
    // call's range and updated after that. A negative value destroys it, so the next call starts a
    // new one.
    static std::unique_ptr<wxProgressDialog> dialog;
    if (!on_gui_thread())
        return;
    if (value < 0) {
        dialog.reset();
        return;
    }
    if (!dialog)
        dialog = std::make_unique<wxProgressDialog>("Partwright", "Uploading database...", range, platform::seller_window(),
                                                    wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    dialog->Update(value);
}

}

void install_program_sinks()
{
    install_gui_notices();
    install_gui_thread_request_refusal();
    set_catalogue_move_prompt({ask_in_dialog, show_progress_dialog});
    set_access_token_source(ebay::access_token);
    set_store_categories_source(load_store_categories);
}
