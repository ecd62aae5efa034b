#pragma once
// Part pictures: BMP files in the folder "Partwright Images" under the
// user's My Pictures folder. A template's picture is named after the last
// piece of its picture address when it has one (a picture cached from the
// server), else "M" (built-in templates) or "C" (the user's own) followed by
// the title, the group and ".bmp".
//
// Names made from titles, groups and server addresses stay inside the
// folder: '/', '\\' and NUL become '_', an empty name or ".." becomes "_",
// and '*' becomes '_' in names made from a title.
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

// A part picture is a square of this side.
inline constexpr int part_picture_side = 64;

// The full path of name in the part picture folder (created when missing),
// with ".bmp" appended when bmp is true.
wxString image_path(const wxString& name, bool bmp);

// A part picture for any thread: a blank 64 by 64 picture when no file
// exists at path; the placeholder picture when the file is not a BMP
// picture or cannot be read, after one message "Failed to load <path>"
// (shown once per path while the program runs).
wxImage load_part_image(const wxString& path);

// The same as a bitmap of the screen's depth. GUI thread only.
wxBitmap load_bitmap(const wxString& path);

// load_part_image shrunk to fit inside box (its proportions kept) when it
// is larger: a picture a seller put into the folder by hand may be a large
// one. A BMP has no smaller decoding: it is read whole (within the 100
// megapixel limit), so call this off the GUI thread.
wxImage load_part_image_within(const wxString& path, wxSize box);
