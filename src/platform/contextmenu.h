#pragma once
// Context menus: the keys that open them, and one popup that answers which
// entry the user chose.
//
// GUI thread only.
#include <wx/string.h>

#include <functional>
#include <optional>
#include <vector>

class wxKeyEvent;
class wxWindow;

namespace platform {

// Makes the Menu key and Shift+F10 send the window's context-menu event (at
// the default position, as a menu asked for from the keyboard), whatever the
// window does with other keys.
void bind_menu_keys(wxWindow* window);

// True for the Menu key and for Shift+F10.
bool is_menu_key(const wxKeyEvent& event);

// Shows a popup menu of the labels over the window at the mouse position and
// waits until it closes; the index of the chosen label, or -1 when none was
// chosen. No labels: nothing is shown, -1.
int popup_choice(wxWindow* window, const std::vector<wxString>& labels);

// The same for a menu of entries, each shown by label(entry): the chosen
// entry, or none.
template <class Entry, class Label>
std::optional<Entry> popup_entry(wxWindow* window, const std::vector<Entry>& entries, Label label)
{
    std::vector<wxString> labels;
    for (const Entry& entry : entries)
        labels.push_back(label(entry));
    const int chosen = popup_choice(window, labels);
    if (chosen < 0)
        return std::nullopt;
    return entries[static_cast<std::size_t>(chosen)];
}

// Replaces the popup (tests): the chooser gets the labels and returns the
// index to take (-1: none). Returns the previous chooser; an empty chooser
// restores the popup.
using menu_chooser = std::function<int(const std::vector<wxString>& labels)>;
menu_chooser set_menu_chooser(menu_chooser chooser);

}
