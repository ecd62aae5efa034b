// "Change lister": the sign-in prompts and the check request run off the GUI
// thread (the prompts cross to the GUI thread); giving up closes the main
// window.
#include "app/appenv.h"
#include "app/mainframe.h"
#include "listing/listerchange.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"
#include "platform/outages.h"

#include <wx/msgdlg.h>

#include <string>

void mainframe::on_change_lister(wxCommandEvent&)
{
    platform::run_off_gui_thread<bool>(
        this,
        [] {
            bool gave_up = false;
            app_env env;
            change_lister([&env] { return uploader_login(env); }, [&gave_up] { gave_up = true; });
            return gave_up;
        },
        [this](bool& gave_up) {
            if (gave_up)
                Close();
        },
        [this](const std::string& error) {
            // The check request could not be sent: say so (an outage has
            // been told already) and keep the window and the lister from before.
            if (!platform::failure_already_told())
                platform::message_box(wxString::FromUTF8(error), "Exception", wxOK | wxICON_ERROR, this);
        });
}
