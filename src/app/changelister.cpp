// "Change lister": the sign-in prompts and the check request run on a thread
// of their own (the prompts cross to the GUI thread); giving up closes the
// main window.
#include "app/appenv.h"
#include "app/mainframe.h"
#include "listing/listerchange.h"

#include <wx/msgdlg.h>

#include <exception>
#include <thread>

void mainframe::on_change_lister(wxCommandEvent&)
{
    std::thread([guard = get_guard()] {
        const auto close = [guard] { frame_call_after(guard, [](mainframe& frame) { frame.Close(); }); };
        try {
            app_env env;
            change_lister([&env] { return uploader_login(env); }, close);
        } catch (const std::exception& e) {
            // The check request could not be sent: say so and keep the window.
            const wxString text = wxString::FromUTF8(e.what());
            frame_call_after(guard, [text](mainframe&) { wxMessageBox(text, "Exception", wxOK | wxICON_ERROR); });
        }
    }).detach();
}
