// "Change lister": the sign-in prompts and the check request run on a thread
// of their own (the prompts cross to the GUI thread); giving up closes the
// main window.
#include "app/appenv.h"
#include "app/mainframe.h"
#include "listing/listerchange.h"
#include "platform/offthread.h"

#include <wx/msgdlg.h>

#include <exception>

void mainframe::on_change_lister(wxCommandEvent&)
{
    platform::run_off_gui_thread<void>(
        this,
        [guard = get_guard()] {
            const auto close = [guard] { frame_call_after(guard, [](mainframe& frame) { frame.Close(); }); };
            app_env env;
            change_lister([&env] { return uploader_login(env); }, close);
        },
        {},
        [](const std::string& error) {
            // The check request could not be sent: say so and keep the window.
            wxMessageBox(wxString::FromUTF8(error), "Exception", wxOK | wxICON_ERROR);
        });
}
