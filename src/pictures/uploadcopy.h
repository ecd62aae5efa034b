#pragma once
// Which copy of a picture goes up: the one rule that the copies made ahead
// (copiesahead.h) and the upload both follow, so that a copy made ahead is
// the copy the upload takes. A picture goes up as it is stored, or as a
// copy turned upright and, by its place in the list, cut square and
// watermarked; the copy is made from its shape alone.
#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace copies_ahead {

// What shapes the copy of one picture: the settings it goes up under. Every
// copy is upright.
struct copy_shape {
    wxString picture;
    bool square = false;   // cut to a centred square (the automatic crop)
    wxString watermark;    // the watermark's file; empty: none
};

// How the picture at `place` in the listing's pictures (0: the first) goes
// up under automatic-crop mode `mode`: as it is stored (nullopt), or as a
// copy of the shape returned. `readable_watermark` gives the watermark's
// file when a watermark is set and can be read, else empty; it is called
// only for the place that carries the watermark, so that a caller that
// reads the watermark beside the pictures makes only that one wait. Reads
// the picture's header (a stored orientation makes a copy). Not on the GUI
// thread.
std::optional<copy_shape> upload_copy(const wxString& picture, std::size_t place, int mode,
                                      const std::function<wxString()>& readable_watermark);

// Makes the copy of `shape` at `target` (a new file of its own), with
// `watermark` the picture read from shape.watermark (ignored when that is
// empty): prepare_picture's outcome, error and refusal.
bool make_copy(const copy_shape& shape, const wxImage& watermark, const wxString& target, std::string* error = nullptr,
               std::string* refused = nullptr);

}
