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
// (creating the folder, replacing an older picture). True on success.
bool copy_tile_picture(const wxString& name, const wxString& source);

// Removes the tile's picture file; a missing file is no error.
void delete_tile_picture(const wxString& name);
