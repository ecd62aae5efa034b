#pragma once
// Adjustments of single native GTK widgets that the toolkit cannot make: a
// toolbar's own background, the stock shortcut GTK gives a menu item with a
// standard id, the size and the Enter key of the native file chooser. The GTK library is the one the toolkit already loaded; its
// functions are looked up at run time.
namespace platform {

// Adds the CSS to the widget's own style (`widget` is a GtkWidget*). False
// when the functions are not there or the CSS does not parse.
bool apply_widget_css(void* widget, const char* css);

// Removes every keyboard shortcut attached to the widget (a GtkWidget*, such
// as a menu item); returns how many were removed.
int remove_widget_accelerators(void* widget);

// Realizes a top-level window (a GtkWindow*) not yet shown and gives it a
// size of at most width x height: its own (what a GTK file chooser
// remembers, else what its contents ask for) where that fits; once shown it
// is sized so again and centred in the area at left, top. False when the
// functions are not there.
bool fit_window(void* window, int left, int top, int width, int height);

}
