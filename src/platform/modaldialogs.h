#pragma once
// The modal dialogs open at a moment, so that a window about to close can end
// their loops first: a window destroyed under a dialog's running loop takes
// the program down; and the one way a dialog's continuation asks whether the
// window it acts for still lives. GUI thread.
#include <functional>
#include <optional>
#include <utility>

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
// (Cancel), and of every popup menu open (as Escape would: nothing chosen).
// True when none was open: the caller may go on at once; false when loops
// were ended and unwind only once control returns to them.
bool end_modal_dialogs();

// How many nested loops run now: the modal dialogs on the list (message
// boxes and file choosers among them), the popup menus and the waits that
// run events (waiting_loop), each counted while its loop runs. No window a loop may act on is destroyed while this
// is above zero: the one count every such wait reads.
int nested_loops_open();

// Counts one popup menu's loop from construction to destruction: the one
// popup helper (contextmenu.h) holds one around every menu it shows.
class popup_loop {
public:
    popup_loop();
    ~popup_loop();
    popup_loop(const popup_loop&) = delete;
    popup_loop& operator=(const popup_loop&) = delete;

    // How end_modal_dialogs closes the menu while its loop runs (nothing
    // chosen); given by whoever runs the loop, once the menu is up.
    void dismiss_by(std::function<void()> dismiss) { dismiss_ = std::move(dismiss); }
    void dismiss() const
    {
        if (dismiss_)
            dismiss_();
    }

private:
    std::function<void()> dismiss_;
};

// Counts a loop that runs the program's events while the code waits for an
// answer that comes by itself (the web engine's page source or a script's
// result): no close ends it, so a close that comes meanwhile waits until it
// has returned, and the window the waiting code goes on with is still there.
class waiting_loop {
public:
    waiting_loop();
    ~waiting_loop();
    waiting_loop(const waiting_loop&) = delete;
    waiting_loop& operator=(const waiting_loop&) = delete;
};

// The innermost popup menu's loop running now, or nullptr: where a loop run
// in place of the menu (contextmenu.h set_menu_chooser) says how it ends.
popup_loop* innermost_popup_loop();

}
