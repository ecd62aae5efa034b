#pragma once
// The modal dialogs open at a moment, so that a window about to close can end
// their loops first: a window destroyed under a dialog's running loop takes
// the program down. GUI thread.
namespace platform {

// Starts keeping the list (a hook on every ShowModal); the dialogs shown
// before the first call are not in it. Calling it again changes nothing.
void track_modal_dialogs();

// Ends the loop of every modal dialog on the list as closing it would
// (Cancel). True when none was open: the caller may go on at once; false
// when loops were ended and unwind only once control returns to them.
bool end_modal_dialogs();

// How many modal dialogs on the list are open.
int modal_dialogs_open();

}
