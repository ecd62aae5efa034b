#pragma once
// The libraries that read the environment as they start (libvips, libcurl)
// start on the main thread before any other thread runs. Reading the
// environment is not safe while another thread changes it (a thread that
// adds a variable may move the whole list the reader walks), and libvips
// asks to be started from the main thread. The program's start calls this
// first; so does whatever changes the environment while threads may run (a
// test's settings folder). Later calls do nothing.
namespace platform {

// Both.
void start_libraries();
// libcurl alone: the program's start, before any other thread runs.
void start_network_library();
// libvips alone: the program loads the picture engine (pictureengine.h) and
// starts it on the main thread once its main window is on the screen
// (libvips and its libraries load with the module, and vips loads its own
// modules as it starts: the window needs none of them), before any picture
// work; work on a picture that came first would load and start it where it
// runs.
void start_picture_library();

}
