#pragma once
// Adjustments of single native GTK widgets that the toolkit cannot make: a
// toolbar's own background, and the stock shortcut GTK gives a menu item with
// a standard id. The GTK library is the one the toolkit already loaded; its
// functions are looked up at run time.
namespace platform {

// Adds the CSS to the widget's own style (`widget` is a GtkWidget*). False
// when the functions are not there or the CSS does not parse.
bool apply_widget_css(void* widget, const char* css);

// Removes every keyboard shortcut attached to the widget (a GtkWidget*, such
// as a menu item); returns how many were removed.
int remove_widget_accelerators(void* widget);

}
