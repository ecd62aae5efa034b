#pragma once
// The toolkit's own start that its first window would otherwise make while
// it is built: the theme (its style sheets read and parsed) and the fonts
// (the font configuration read, the theme's font opened). Made while the GUI
// thread has nothing else to do (start-up waits for the servers), so that the
// main window is built and shown without it. The GTK, Pango and GDK libraries
// are those the toolkit already loaded; their functions are looked up at run
// time. GUI thread.
namespace platform {

// Loads the theme and the theme's font now; what is loaded already is not
// loaded again. Nothing happens when the functions are not there.
void warm_toolkit();

}
