#pragma once
// The records of a tile page: what one tile shows, and what a chosen tile
// hands to its page's handler.
#include <wx/bitmap.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <string>

struct tile {
    wxBitmap picture;                     // may be invalid: no picture
    std::optional<std::uint32_t> data;    // handed over with the label (the model-entry tiles: model::hash)
    wxString label;                       // empty for an add tile
    // A picture file the tile shows once it has been read off the GUI
    // thread (tilepictures.h); empty: none.
    std::string picture_file = {};
};

// A chosen tile: its label (empty for an add tile) and its data. Handlers
// take a pointer to one; null means "called without a tile".
struct tile_pick {
    wxString label;
    std::optional<std::uint32_t> data;
};
