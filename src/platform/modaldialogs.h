#pragma once
// The modal dialogs open at a moment, so that a window about to close can end
// their loops first: a window destroyed under a dialog's running loop takes
// the program down; and the one way a dialog's continuation asks whether the
// window it acts for still lives. GUI thread.
#include <functional>
#include <optional>

class wxDialog;
class wxWindow;

namespace platform {

// Shows a modal dialog on behalf of `owner`, the window its continuation
// goes on with: the dialog's answer, or nothing when `owner` was destroyed
// while the dialog was open (the completions the loop handles may replace a
// page). Whatever the answer, the continuation touches `owner` only when
// there is one:
//
//   wxFileDialog dialog(wxGetTopLevelParent(this), ...);
//   if (platform::show_modal_for(this, dialog) != wxID_OK)
//       return;   // cancelled, or this window is gone
//
// The dialog is never a child of `owner` (nor of a window inside it): give it
// the top-level window or no parent, so that it outlives the owner's end.
std::optional<int> show_modal_for(wxWindow* owner, wxDialog& dialog);
// The same around any modal loop: `show` runs it and gives its answer.
std::optional<int> modal_answer_for(wxWindow* owner, const std::function<int()>& show);

// Starts keeping the list (a hook on every ShowModal); the dialogs shown
// before the first call are not in it. Calling it again changes nothing.
void track_modal_dialogs();

// Ends the loop of every modal dialog on the list as closing it would
// (Cancel). True when none was open: the caller may go on at once; false
// when loops were ended and unwind only once control returns to them.
bool end_modal_dialogs();

// How many modal dialogs on the list are open.
int modal_dialogs_open();

// How many nested loops run now: the modal dialogs on the list (message
// boxes and file choosers among them) and the popup menus, each counted
// while its loop runs. No window a loop may act on is destroyed while this
// is above zero.
int nested_loops_open();

// Counts one popup menu's loop from construction to destruction: the one
// popup helper (contextmenu.h) holds one around every menu it shows.
class popup_loop {
public:
    popup_loop();
    ~popup_loop();
    popup_loop(const popup_loop&) = delete;
    popup_loop& operator=(const popup_loop&) = delete;
};

}
