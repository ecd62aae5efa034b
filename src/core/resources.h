#pragma once
// The program's own embedded resources (resources/resources.txt): PNG
// pictures, HTML pages, the WAVE sound and the icon.
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

#include <string>

// Id of the program's icon (resource type "ICON", a PNG picture).
inline constexpr int IDI_MAIN = 101;

// The bytes of the resource of that type ("PNG", "HTML", "WAVE", "ICON";
// compared ignoring ASCII case) and id; empty when there is none. Safe from
// any thread.
std::string load_resource(const wxString& type, int id);

// Plays the "WAVE" resource with that id and returns once it has played;
// nothing happens without the resource or a sound device. GUI thread.
void play_wave(int id);

// Makes sure pictures can be read and written as PNG (the application
// registers every handler at start-up; tests and tools may not). The
// toolkit's handler list is not guarded, so this runs once.
void ensure_png_handler();

// The "PNG" resource with that id, decoded; an invalid image when there is
// none. Safe from any thread (worker threads use this, never wxBitmap).
wxImage load_png_image(int id);

// The same as a bitmap; an invalid bitmap when there is none. GUI thread only.
wxBitmap load_png(int id);

// The program's icon (IDI_MAIN) as a bitmap, for tiles and the frame's icon.
// GUI thread only.
wxBitmap load_icon_bitmap();
