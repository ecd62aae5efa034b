#include "platform/handlerexceptions.h"
#include "platform/messageboxes.h"

#include <wx/msgdlg.h>

#include <exception>

namespace platform {

std::string current_exception_text()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error.";
    }
}

bool guarded_app::OnExceptionInMainLoop()
{
    report_handler_exception();
    return true;   // the loop goes on
}

void guarded_app::ProcessPendingEvents()
{
    // The queue holds each event until it has run, and the call that threw
    // took its event with it: going round again runs the rest.
    for (;;) {
        try {
            wxApp::ProcessPendingEvents();
            return;
        } catch (...) {
            report_handler_exception();
        }
    }
}

bool guarded_app::ProcessIdle()
{
    try {
        return wxApp::ProcessIdle();
    } catch (...) {
        report_handler_exception();
        return true;   // idle again soon, for what the failed round left undone
    }
}

void guarded_app::report_handler_exception()
{
    platform::message_box(wxString::FromUTF8(current_exception_text()), "Exception", wxOK | wxCENTRE, seller_window());
}

}
