#pragma once
// The GUI sink of platform::show_notice: each notice becomes a message box on
// the GUI thread (a notification a desktop notification shown for three
// seconds, never modal; where the desktop has no notification service, the
// main window's status line shows it for those seconds), queued with
// CallAfter so the thread that raised it goes on without waiting. "Failed to send request to ..." and "Failed to get item
// specifics: ..." carry a "Do No Show Again" button.
#include "platform/notices.h"

#include <functional>

class wxWindow;

// The window a notice's box is raised above, on the GUI thread: the window
// the seller works in (platform::seller_window), since a notice speaks for no
// one window.
wxWindow* notice_parent();

// Installs the sink (the application does this at start).
void install_gui_notices();

// How one notice is put on screen, on the GUI thread; returns true when the
// user chose "Do No Show Again". The default shows a message dialog or a
// desktop notification; tests
// put their own in place. Returns the previous one.
using notice_presenter = std::function<bool(const platform::notice&)>;
notice_presenter set_notice_presenter(notice_presenter presenter);

// How a notification reaches the desktop, on the GUI thread; returns false
// when it could not be shown (no notification service runs), and the main
// window's status line shows it instead. Tests put their own in place.
// Returns the previous one; an empty one restores the desktop's.
using desktop_notifier = std::function<bool(const platform::notice&)>;
desktop_notifier set_desktop_notifier(desktop_notifier notifier);
