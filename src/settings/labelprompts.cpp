#include "settings/labelprompts.h"

#include "platform/weblinks.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Runs fn on the GUI thread and waits for it. With no application (tools,
// tests without one) or when the application goes away before it ran, fn
// does not run and the call returns false.
bool on_gui_thread(const std::function<void()>& fn)
{
    if (wxThread::IsMain()) {
        fn();
        return true;
    }
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return false;
    struct state {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    auto s = std::make_shared<state>();
    app->CallAfter([s, fn] {
        fn();
        std::lock_guard lock(s->mutex);
        s->done = true;
        s->changed.notify_all();
    });
    std::unique_lock lock(s->mutex);
    while (!s->changed.wait_for(lock, std::chrono::milliseconds(250), [&] { return s->done; })) {
        if (!wxAppConsole::GetInstance())
            return false;
    }
    return true;
}

void show_message(const wxString& text, const wxString& caption)
{
    wxMessageBox(text, caption, wxOK);
}

bool show_printer_alert(const wxString& text, bool do_not_show)
{
    if (!do_not_show) {
        wxMessageDialog dialog(nullptr, text, "Partwright", wxOK);
        dialog.ShowModal();
        return false;
    }
    // The first button is "Do not show again", the second the default "OK".
    wxMessageDialog dialog(nullptr, text, "Partwright", wxYES_NO | wxNO_DEFAULT);
    dialog.SetYesNoLabels("Do not show again", "OK");
    return dialog.ShowModal() == wxID_YES;
}

void open_in_browser(const wxString& url)
{
    wxLaunchDefaultBrowser(url);
}

void to_stderr(const wxString& caption, const wxString& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), text.utf8_str().data());
}

std::mutex prompts_mutex;
label_prompts& current()
{
    static label_prompts p{show_message, show_printer_alert, open_in_browser};
    return p;
}

}

label_prompts set_label_prompts(label_prompts prompts)
{
    std::lock_guard lock(prompts_mutex);
    label_prompts old = current();
    current() = label_prompts{prompts.message ? std::move(prompts.message) : show_message,
                              prompts.printer_alert ? std::move(prompts.printer_alert) : show_printer_alert,
                              prompts.open_page ? std::move(prompts.open_page) : open_in_browser};
    return old;
}

label_prompts get_label_prompts()
{
    label_prompts presenters;
    {
        std::lock_guard lock(prompts_mutex);
        presenters = current();
    }
    label_prompts callers;
    callers.message = [show = presenters.message](const wxString& text, const wxString& caption) {
        if (!on_gui_thread([&] { show(text, caption); }))
            to_stderr(caption, text);
    };
    callers.printer_alert = [show = presenters.printer_alert](const wxString& text, bool do_not_show) {
        bool chosen = false;
        if (!on_gui_thread([&] { chosen = show(text, do_not_show); }))
            to_stderr("Partwright", text);
        return chosen;
    };
    callers.open_page = [open = presenters.open_page](const wxString& url) {
        if (is_http_address(url))
            on_gui_thread([&] { open(url); });
    };
    return callers;
}

