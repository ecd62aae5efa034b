#include "platform/contextmenu.h"

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/window.h>

namespace platform {

namespace {

menu_chooser& installed_chooser()
{
    static menu_chooser chooser;
    return chooser;
}

}

bool is_menu_key(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_MENU || key == WXK_WINDOWS_MENU)
        return event.GetModifiers() == wxMOD_NONE;
    return key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT;
}

void bind_menu_keys(wxWindow* window)
{
    // Bound after the window's own key handlers, so it runs before them; the
    // key is not passed on, so the toolkit does not open a second menu.
    window->Bind(wxEVT_KEY_DOWN, [window](wxKeyEvent& event) {
        if (!is_menu_key(event)) {
            event.Skip();
            return;
        }
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, window->GetId(), wxDefaultPosition);
        menu.SetEventObject(window);
        window->HandleWindowEvent(menu);
    });
}

int popup_choice(wxWindow* window, const std::vector<wxString>& labels)
{
    if (labels.empty())
        return -1;
    if (const menu_chooser& chooser = installed_chooser()) {
        const int chosen = chooser(labels);
        return chosen >= 0 && static_cast<std::size_t>(chosen) < labels.size() ? chosen : -1;
    }
    wxMenu menu;
    std::vector<int> ids;
    for (const wxString& label : labels)
        ids.push_back(menu.Append(wxID_ANY, label)->GetId());
    const int id = window->GetPopupMenuSelectionFromUser(menu);
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return static_cast<int>(i);
    return -1;
}

menu_chooser set_menu_chooser(menu_chooser chooser)
{
    menu_chooser previous = std::move(installed_chooser());
    installed_chooser() = std::move(chooser);
    return previous;
}

}
