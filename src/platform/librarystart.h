#pragma once
// The libraries that read the environment as they start (libvips, libcurl).
// Reading the environment is not safe while another thread changes it (a
// thread that adds a variable may move the whole list the reader walks): the
// program never changes it, and whatever does while threads may run (a
// test's settings folder) calls this first. libvips asks to be started from
// the main thread. Later calls do nothing.
namespace platform {

// Both.
void start_libraries();
// libcurl alone: opened as the program's start-up begins, on start-up's
// thread, so that its libraries load beside the first window's making.
void start_network_library();
// libvips alone: the program loads the picture engine (pictureengine.h) and
// starts it on the main thread once its main window is on the screen
// (libvips and its libraries load with the module, and vips loads its own
// modules as it starts: the window needs none of them), before any picture
// work; work on a picture that came first would load and start it where it
// runs.
void start_picture_library();

}
