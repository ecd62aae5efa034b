#include "app/guinotices.h"

#include "app/mainframe.h"
#include "platform/guarded.h"
#include "platform/messageboxes.h"
#include "platform/programname.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notifmsg.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <cstdio>
#include <utility>

namespace {

bool has_do_not_show_again(platform::notice_kind kind)
{
    return kind == platform::notice_kind::send_failure || kind == platform::notice_kind::item_specifics;
}

// A desktop notification, gone after three seconds; it never waits. False
// when the desktop has no notification service to show it.
bool show_desktop_notification(const platform::notice& n)
{
    wxWindow* parent = platform::seller_window();
    wxLogNull quiet;   // the caller shows the notice elsewhere
    wxNotificationMessage note(wxString::FromUTF8(n.caption), wxString::FromUTF8(n.text), parent,
                               n.error_icon ? wxICON_ERROR : wxICON_INFORMATION);
    return note.Show(3);
}

// The notice on one line: its caption first unless that is the program's name.
wxString notice_line(const platform::notice& n)
{
    wxString text = wxString::FromUTF8(n.text);
    text.Replace("\n", " ");
    if (n.caption.empty() || n.caption == programname)
        return text;
    return wxString::FromUTF8(n.caption) + ": " + text;
}

// A function tests may put their own in place of; read under its lock.
template <class F>
class replaceable {
public:
    explicit replaceable(F fallback) : fallback_(fallback), current_(std::in_place, std::move(fallback)) {}
    F get() { return current_.copy(); }
    // An empty function restores the fallback; returns the previous one.
    F replace(F next) { return std::exchange(*current_.locked(), next ? std::move(next) : fallback_); }

private:
    const F fallback_;
    guarded<F> current_;
};

replaceable<desktop_notifier>& notifier()
{
    static replaceable<desktop_notifier> current(show_desktop_notification);
    return current;
}

// Where no desktop notification can be shown, the notice goes to the main
// window's status line for its three seconds.
void show_notification(const platform::notice& n)
{
    if (notifier().get()(n))
        return;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<mainframe*>(window); frame && !frame->IsBeingDeleted()) {
            frame->show_notice_line(notice_line(n));
            return;
        }
    std::fprintf(stderr, "%s: %s\n", n.caption.c_str(), n.text.c_str());
}

}

wxWindow* notice_parent()
{
    return platform::seller_window();
}

namespace {

bool show_message_dialog(const platform::notice& n)
{
    wxWindow* parent = notice_parent();
    if (n.kind == platform::notice_kind::notification) {
        show_notification(n);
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

replaceable<notice_presenter>& presenter()
{
    static replaceable<notice_presenter> current(show_message_dialog);
    return current;
}

// GUI thread.
void present(const platform::notice& n)
{
    if (presenter().get()(n) && n.on_do_not_show_again)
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
    return presenter().replace(std::move(replacement));
}

desktop_notifier set_desktop_notifier(desktop_notifier replacement)
{
    return notifier().replace(std::move(replacement));
}
