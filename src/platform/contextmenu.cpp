#include "platform/contextmenu.h"

#include "platform/modaldialogs.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/vlbox.h>
#include <wx/window.h>

#include <dlfcn.h>

#include <algorithm>

namespace platform {

namespace {

menu_chooser& installed_chooser()
{
    static menu_chooser chooser;
    return chooser;
}

// The screen point of the menu key press being handled; none once the calls
// queued while it was handled have run.
std::optional<wxPoint>& pending_keyboard_anchor()
{
    static std::optional<wxPoint> anchor;
    return anchor;
}

// The keyboard place of the window, in its client coordinates.
wxPoint keyboard_place(wxWindow* window, const std::function<wxRect()>& focused_row)
{
    const wxSize size = window->GetClientSize();
    wxRect row;
    bool have_row = false;
    if (focused_row) {
        row = focused_row();
        have_row = !row.IsEmpty();
    } else if (auto* list = dynamic_cast<wxListCtrl*>(window)) {
        long item = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        if (item < 0)
            item = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        have_row = item >= 0 && list->GetItemRect(item, row);
    } else if (auto* box = dynamic_cast<wxVListBox*>(window)) {
        const int item = box->GetSelection();
        if (item >= 0) {
            row = box->GetItemRect(static_cast<size_t>(item));
            have_row = !row.IsEmpty();
        }
    }
    wxPoint at = have_row ? wxPoint(row.x + std::min(row.width, row.height * 2), row.y + row.height / 2)
                          : wxPoint(size.x / 2, size.y / 2);
    at.x = std::clamp(at.x, 0, std::max(0, size.x - 1));
    at.y = std::clamp(at.y, 0, std::max(0, size.y - 1));
    return at;
}

// Closes a popup menu whose loop runs, as Escape would: its loop runs until
// the menu is hidden.
void dismiss_menu(wxMenu& menu)
{
#ifdef __WXGTK__
    using popdown_fn = void (*)(void* menu);
    static const auto popdown = reinterpret_cast<popdown_fn>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
    if (popdown && menu.m_menu)
        popdown(menu.m_menu);
    // Whether or not the toolkit's menu was up, its loop is done.
    menu.m_popupShown = false;
    wxWakeUpIdle();
#else
    static_cast<void>(menu);
#endif
}

}

bool is_menu_key(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_MENU || key == WXK_WINDOWS_MENU)
        return event.GetModifiers() == wxMOD_NONE;
    return key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT;
}

void bind_menu_keys(wxWindow* window, std::function<wxRect()> focused_row)
{
    // Bound after the window's own key handlers, so it runs before them; the
    // key is not passed on, so the toolkit does not open a second menu.
    window->Bind(wxEVT_KEY_DOWN, [window, focused_row = std::move(focused_row)](wxKeyEvent& event) {
        if (!is_menu_key(event)) {
            event.Skip();
            return;
        }
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, window->GetId(), wxDefaultPosition);
        menu.SetEventObject(window);
        pending_keyboard_anchor() = window->ClientToScreen(keyboard_place(window, focused_row));
        window->HandleWindowEvent(menu);
        // Menus that the handler queued run first; then menus open at the
        // mouse again.
        if (wxTheApp)
            wxTheApp->CallAfter([] { pending_keyboard_anchor().reset(); });
        else
            pending_keyboard_anchor().reset();
    });
}

wxPoint popup_position(wxWindow* window)
{
    const std::optional<wxPoint>& anchor = pending_keyboard_anchor();
    return anchor ? window->ScreenToClient(*anchor) : wxDefaultPosition;
}

int popup_choice(wxWindow* window, const std::vector<wxString>& labels)
{
    if (labels.empty())
        return -1;
    // The menu runs a loop of its own: counted, so that no page and no main
    // window goes meanwhile; and the answer only while the window lives.
    popup_loop counted;
    const std::optional<int> answer = modal_answer_for(window, [window, &labels, &counted]() -> int {
        if (const menu_chooser& chooser = installed_chooser()) {
            const int chosen = chooser(labels);
            return chosen >= 0 && static_cast<std::size_t>(chosen) < labels.size() ? chosen : -1;
        }
        wxMenu menu;
        std::vector<int> ids;
        for (const wxString& label : labels)
            ids.push_back(menu.Append(wxID_ANY, label)->GetId());
        counted.dismiss_by([&menu] { dismiss_menu(menu); });
        const int id = window->GetPopupMenuSelectionFromUser(menu, popup_position(window));
        counted.dismiss_by({});
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                return static_cast<int>(i);
        return -1;
    });
    return answer.value_or(-1);
}

menu_chooser set_menu_chooser(menu_chooser chooser)
{
    menu_chooser previous = std::move(installed_chooser());
    installed_chooser() = std::move(chooser);
    return previous;
}

}
