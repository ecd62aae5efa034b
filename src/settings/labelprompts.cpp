#include "settings/labelprompts.h"

#include "platform/guarded.h"
#include "platform/guithread.h"
#include "platform/messageboxes.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "platform/weblinks.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <memory>

namespace {

void show_message(const wxString& text, const wxString& caption)
{
    platform::message_box(text, caption, wxOK, platform::seller_window());
}

bool show_printer_alert(const wxString& text, bool do_not_show)
{
    if (!do_not_show) {
        wxMessageDialog dialog(platform::seller_window(), text, "Partwright", wxOK);
        dialog.ShowModal();
        return false;
    }
    // The first button is "Do not show again", the second the default "OK".
    wxMessageDialog dialog(platform::seller_window(), text, "Partwright", wxYES_NO | wxNO_DEFAULT);
    dialog.SetYesNoLabels("Do not show again", "OK");
    return dialog.ShowModal() == wxID_YES;
}

void open_in_browser(const wxString& url)
{
    open_web_page(url);
}

// No window can say it (the program is ending, or has no window yet): it
// goes where every notice goes then, the program's last word among it.
void as_notice(const wxString& caption, const wxString& text)
{
    platform::show_message(text.utf8_string(), caption.utf8_string());
}

guarded<label_prompts> current(std::in_place, show_message, show_printer_alert, open_in_browser);

}

label_prompts set_label_prompts(label_prompts prompts)
{
    auto now = current.locked();
    label_prompts old = *now;
    *now = label_prompts{prompts.message ? std::move(prompts.message) : show_message,
                              prompts.printer_alert ? std::move(prompts.printer_alert) : show_printer_alert,
                              prompts.open_page ? std::move(prompts.open_page) : open_in_browser};
    return old;
}

label_prompts get_label_prompts()
{
    label_prompts presenters;
    {
        presenters = current.copy();
    }
    label_prompts callers;
    // Printing a tag in the work of a press (an upload's tag) says what the
    // press holds too: its one word, not a box beside it.
    callers.message = [show = presenters.message](const wxString& text, const wxString& caption) {
        const wxString said = wxString::FromUTF8(platform::with_held_words(text.utf8_string()));
        if (!call_on_gui_thread([&] { show(said, caption); }))
            as_notice(caption, said);
    };
    callers.printer_alert = [show = presenters.printer_alert](const wxString& text, bool do_not_show) {
        const wxString said = wxString::FromUTF8(platform::with_held_words(text.utf8_string()));
        bool chosen = false;
        if (!call_on_gui_thread([&] { chosen = show(said, do_not_show); }))
            as_notice("Partwright", said);
        return chosen;
    };
    callers.open_page = [open = presenters.open_page](const wxString& url) {
        if (is_http_address(url))
            call_on_gui_thread([&] { open(url); });
    };
    return callers;
}

