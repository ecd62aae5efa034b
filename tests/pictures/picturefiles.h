#pragma once
// Picture files for the picture tests: generated JPEGs (with an EXIF
// orientation block written byte by byte) and PNGs.
#include <wx/image.h>

#include <string>

namespace picture_files {

// A picture w x h in four quarters: top left red, top right green, bottom
// left blue, bottom right white.
wxImage quarters(int width, int height);
// A picture of one colour.
wxImage plain(int width, int height, unsigned char r, unsigned char g, unsigned char b);

// JPEG bytes of the picture (quality 95) without metadata.
std::string jpeg_bytes(const wxImage& picture);

enum class exif { none, truncated };
// JPEG bytes with an APP1 EXIF block holding orientation `orientation` in
// IFD0, or (exif::truncated) an EXIF block cut off inside its first entry.
std::string jpeg_with_orientation(const wxImage& picture, int orientation);
std::string jpeg_with_broken_exif(const wxImage& picture);

void write(const std::string& path, const std::string& bytes);
std::string read(const std::string& path);
// Saves a picture as PNG (exact pixels).
void write_png(const std::string& path, const wxImage& picture);

// The quarter colour (0 red, 1 green, 2 blue, 3 white; -1 none) nearest to
// the pixel.
int quarter_at(const wxImage& picture, int x, int y);

}
