#pragma once
// The pictures of the History dialog's rows: a record's first picture at
// 90 x 60 (stretched, as the row shows it), decoded at that size (libvips
// thumbnail, JPEG shrink on load; the toolkit's handlers for files libvips
// does not read) and kept for the run per file: a file is decoded again only
// when its path, modification time or size changed.
#include <wx/image.h>

#include <string>

inline constexpr int history_thumbnail_width = 90;
inline constexpr int history_thumbnail_height = 60;

// The row picture of the file; an invalid image when the file is gone or is
// not a picture. Decodes (slow): never on the GUI thread. Any thread; the
// image returned is the caller's own.
wxImage history_thumbnail(const std::string& path);
