#pragma once
// Context menus: the keys that open them, and one popup that answers which
// entry the user chose.
//
// GUI thread only.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <vector>

class wxKeyEvent;
class wxWindow;

namespace platform {

// Makes the Menu key and Shift+F10 send the window's context-menu event (at
// the default position, as a menu asked for from the keyboard), whatever the
// window does with other keys. A popup that this event opens (at once, or
// from a call queued while it was handled) appears at the window's keyboard
// place, not at the mouse pointer: a list's focused (else selected) row, any
// other window's middle; always inside the visible part of the window.
// A window that draws its own rows says where its focused row is through
// focused_row (client coordinates; an empty rectangle: none).
void bind_menu_keys(wxWindow* window, std::function<wxRect()> focused_row = {});

// True for the Menu key and for Shift+F10.
bool is_menu_key(const wxKeyEvent& event);

// Where a popup menu over the window goes, in its client coordinates: the
// keyboard place of the window whose menu key asked for it (see
// bind_menu_keys), or wxDefaultPosition (the mouse position) for any other
// menu.
wxPoint popup_position(wxWindow* window);

// Shows a popup menu of the labels over the window at popup_position() and
// waits until it closes; the index of the chosen label, or -1 when none was
// chosen or the window went while the menu was open (its continuation acts
// on the window). No labels: nothing is shown, -1. The program's one way to
// open a popup menu: its loop counts as a nested loop (modaldialogs.h).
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
// index to take (-1: none); it runs where the menu's loop would, counted
// as that loop (a chooser that runs a loop says how end_modal_dialogs ends
// it: innermost_popup_loop()->dismiss_by, modaldialogs.h). Returns the
// previous chooser; an empty chooser restores the popup.
using menu_chooser = std::function<int(const std::vector<wxString>& labels)>;
menu_chooser set_menu_chooser(menu_chooser chooser);

}
