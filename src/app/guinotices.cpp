#include "app/guinotices.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/notifmsg.h>

#include <cstdio>
#include <mutex>

namespace {

bool has_do_not_show_again(platform::notice_kind kind)
{
    return kind == platform::notice_kind::send_failure || kind == platform::notice_kind::item_specifics;
}

bool show_message_dialog(const platform::notice& n)
{
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (n.kind == platform::notice_kind::notification) {
        // A desktop notification, gone after three seconds; it never waits.
        wxNotificationMessage note(wxString::FromUTF8(n.caption), wxString::FromUTF8(n.text), parent,
                                   n.error_icon ? wxICON_ERROR : wxICON_INFORMATION);
        note.Show(3);
        return false;
    }
    long style = wxOK | wxCENTRE | (n.error_icon ? wxICON_ERROR : wxICON_NONE);
    if (!has_do_not_show_again(n.kind)) {
        wxMessageDialog dialog(parent, wxString::FromUTF8(n.text), wxString::FromUTF8(n.caption), style);
        dialog.ShowModal();
        return false;
    }
    wxMessageDialog dialog(parent, wxString::FromUTF8(n.text), wxString::FromUTF8(n.caption), style | wxCANCEL);
    dialog.SetOKCancelLabels("OK", "Do No Show Again");
    return dialog.ShowModal() == wxID_CANCEL;
}

std::mutex presenter_mutex;

notice_presenter& presenter()
{
    static notice_presenter current = show_message_dialog;
    return current;
}

// GUI thread.
void present(const platform::notice& n)
{
    notice_presenter show;
    {
        std::lock_guard lock(presenter_mutex);
        show = presenter();
    }
    if (show(n) && n.on_do_not_show_again)
        n.on_do_not_show_again();
}

}

void install_gui_notices()
{
    platform::set_notice_sink([](const platform::notice& n) {
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (!app) {
            std::fprintf(stderr, "%s: %s\n", n.caption.c_str(), n.text.c_str());
            return;
        }
        app->CallAfter([n] { present(n); });
    });
}

notice_presenter set_notice_presenter(notice_presenter replacement)
{
    std::lock_guard lock(presenter_mutex);
    notice_presenter old = std::move(presenter());
    presenter() = replacement ? std::move(replacement) : notice_presenter(show_message_dialog);
    return old;
}
