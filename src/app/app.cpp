#include "app/app.h"

#include "app/appenv.h"
#include "app/programsinks.h"
#include "platform/crashreport.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>

const char* const contact_page_url = "https://partwright.invalid/contact";

namespace {

// Shows what the exception in flight is, with the given caption.
void show_current_exception(const char* caption)
{
    try {
        throw;
    } catch (const std::exception& e) {
        wxMessageBox(wxString::FromUTF8(e.what()), caption, wxOK | wxCENTRE);
    } catch (...) {
    }
}

}

bool app::OnInit()
{
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    std::srand(unsigned(std::time(nullptr)));
    if (!platform::debugger_attached())
        platform::install_crash_handler();
    wxInitAllImageHandlers();
    install_program_sinks();
    // The session ending (or a terminal's Ctrl+C) closes the windows as the
    // close box would, so the program ends normally.
    auto close_all = [](int) {
        if (wxTheApp)
            wxTheApp->CallAfter([] {
                for (wxWindow* w : wxTopLevelWindows)
                    w->Close(true);
            });
    };
    SetSignalHandler(SIGTERM, close_all);
    SetSignalHandler(SIGINT, close_all);

    app_env env;
    return run_startup(env);
}

int app::OnRun()
{
    return wxApp::OnRun();
}

bool app::OnExceptionInMainLoop()
{
    show_current_exception("Exception");
    return wxApp::OnExceptionInMainLoop();
}

void app::OnUnhandledException()
{
    show_current_exception("Unhandled Exception");
    wxApp::OnUnhandledException();
}
