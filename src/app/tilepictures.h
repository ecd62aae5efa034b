#pragma once
// Pictures the user gives the tiles of the vehicle pages: one file per tile
// name, the name plus ".bmp" in the "Partwright Images" folder (any picture
// format the toolkit reads is accepted under that name).
#include <wx/string.h>

#include <string>

class tilewindow;

// The picture file of a tile name. The name is reduced so that the file
// stays inside the folder: '/', '\\' and NUL become '_', and so does a
// leading '.'; an empty name becomes "_". The folder is not created.
std::string tile_picture_path(const wxString& name);

// The tile's picture file when one exists; empty otherwise (nothing is
// read but the folder's entry).
std::string existing_tile_picture(const wxString& name);

// Reads a tile's picture file off the GUI thread and shows it on the tile,
// only while the tile lives; a file that does not load leaves the tile
// without a picture. A picture larger than the largest screen is shrunk to
// fit it while it is read (a camera's photo is never decoded whole). The
// call: GUI thread.
void show_tile_picture(tilewindow* tile, const std::string& file);

// Copies the file at source byte for byte to the tile's picture file
// (creating the folder), checked as a picture added to a listing is (one
// that does not decode whole, a file cut short, is refused): the copy is
// written to a new file beside the old picture and renamed over it, so that
// whatever fails leaves the old picture as it was. Empty on success, else
// why not. It reads the whole picture: any thread but the GUI thread.
std::string set_tile_picture_file(const wxString& name, const wxString& source);

// Removes the tile's picture file; a missing file is no error.
void delete_tile_picture(const wxString& name);
