#pragma once
// CSS for one native GTK widget, for the few looks the toolkit cannot give
// (the toolbar's own background). The GTK library is the one the toolkit
// already loaded; its functions are looked up at run time.
namespace platform {

// Adds the CSS to the widget's own style (`widget` is a GtkWidget*). False
// when the functions are not there or the CSS does not parse.
bool apply_widget_css(void* widget, const char* css);

}
