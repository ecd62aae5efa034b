#include "platform/modaldialogs.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

class modal_dialog_list : public wxModalDialogHook {
public:
    // Weak: a hook registered earlier may answer a dialog before it shows,
    // and then no Exit comes; the dialog's end clears its entry.
    std::vector<wxWeakRef<wxDialog>> open;

    void forget_ended()
    {
        open.erase(std::remove_if(open.begin(), open.end(), [](const wxWeakRef<wxDialog>& d) { return !d; }),
                   open.end());
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        forget_ended();
        open.emplace_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (it->get() == dialog) {
                open.erase(std::next(it).base());
                break;
            }
    }
};

modal_dialog_list* modal_list = nullptr;
// The popup menus' loops running now, innermost last.
std::vector<popup_loop*> popup_loops;
// The waits that run events (waiting_loop) running now.
int waiting_loops = 0;

// GTK's own message dialogs run gtk_dialog_run, which only a response ends.
void answer_native_dialog(void* widget)
{
    using dialog_response_fn = void (*)(void* dialog, int response);
    static const auto respond = reinterpret_cast<dialog_response_fn>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    constexpr int gtk_response_delete_event = -4;
    if (respond && widget)
        respond(widget, gtk_response_delete_event);
}

// How many modal dialogs on the list are open.
int modal_dialogs_open()
{
    if (!modal_list)
        return 0;
    modal_list->forget_ended();
    return static_cast<int>(modal_list->open.size());
}

}

void track_modal_dialogs()
{
    if (modal_list)
        return;
    modal_list = new modal_dialog_list;   // lives as long as the program
    modal_list->Register();
}

int nested_loops_open()
{
    return modal_dialogs_open() + static_cast<int>(popup_loops.size()) + waiting_loops;
}

waiting_loop::waiting_loop()
{
    ++waiting_loops;
}

waiting_loop::~waiting_loop()
{
    --waiting_loops;
}

popup_loop::popup_loop()
{
    popup_loops.push_back(this);
}

popup_loop::~popup_loop()
{
    popup_loops.erase(std::remove(popup_loops.begin(), popup_loops.end(), this), popup_loops.end());
}

popup_loop* innermost_popup_loop()
{
    return popup_loops.empty() ? nullptr : popup_loops.back();
}

std::optional<int> modal_answer_for(wxWindow* owner, const std::function<int()>& show)
{
    const wxWeakRef<wxWindow> still_there(owner);
    const int answer = show();
    if (owner && !still_there)
        return std::nullopt;
    return answer;
}

std::optional<int> show_modal_for(wxWindow* owner, wxDialog& dialog)
{
    return modal_answer_for(owner, [&dialog] { return dialog.ShowModal(); });
}

bool end_modal_dialogs()
{
    if (nested_loops_open() == 0)
        return true;
    // A popup menu's loop ends only when the menu closes: closed as Escape
    // would, the innermost first. A dismiss may end its loop at once.
    const std::vector<popup_loop*> menus = popup_loops;
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        if (std::find(popup_loops.begin(), popup_loops.end(), *it) != popup_loops.end())
            (*it)->dismiss();
    if (modal_dialogs_open() == 0)
        return false;
    // The innermost first: its loop returns before the ones around it.
    for (auto it = modal_list->open.rbegin(); it != modal_list->open.rend(); ++it) {
        wxDialog* dialog = it->get();
        if (dynamic_cast<wxMessageDialog*>(dialog))
            answer_native_dialog(dialog->GetHandle());
        else if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    }
    return false;
}

}
