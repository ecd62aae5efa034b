#pragma once
// The one way the program raises a message box or asks the seller for a line
// of text: above the window the box speaks for (its top-level window), or,
// when that window is gone or no longer shown, or no window asked, above the
// window the seller works in. A box given no parent goes under whichever
// window the toolkit guesses (the main window behind a dialog, a window the
// seller left), where the seller may not see it and the window they look at
// seems dead. GUI thread.
//
// A completion that shows a box after a nested loop, or after its work ran
// off the GUI thread, passes the window it asks about through a weak
// reference, never a pointer it has not asked about:
//
//   const wxWeakRef<wxWindow> asker(this);
//   ... later, on the GUI thread:
//   platform::message_box("Price changed.", "Message", wxOK, asker);   // nullptr once gone
//
// The dialogs the program builds itself (a wxMessageDialog with its own
// labels, a chooser) take box_parent(window) or seller_window() as their
// parent. The CTest test `box_parents` refuses a box raised any other way.
#include <wx/string.h>

class wxWindow;

namespace platform {

// The window the seller works in: the active top-level window (a dialog over
// the main window included), else the newest shown one; null when none is
// shown.
wxWindow* seller_window();

// The window a box that speaks for `speaks_for` is raised above: its
// top-level window while that lives, is shown and is not being deleted;
// otherwise seller_window(). `speaks_for` may be null (gone, or no window
// asked).
wxWindow* box_parent(wxWindow* speaks_for);

// wxMessageBox raised above box_parent(speaks_for); its answer (wxOK, wxYES,
// wxNO, wxCANCEL).
int message_box(const wxString& text, const wxString& caption, long style, wxWindow* speaks_for);

// wxGetTextFromUser raised above box_parent(speaks_for), centred on it: the
// text given, or empty when the seller cancelled.
wxString text_from_user(const wxString& question, const wxString& caption, const wxString& default_value,
                        wxWindow* speaks_for);

}
