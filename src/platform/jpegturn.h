#pragma once
// A sideways JPEG made upright without decoding it: its DCT blocks are moved
// (turned or mirrored) and the file written again from them, so nothing is
// lost and it costs a fraction of a decode and a new compression.
//
// Any thread.
#include <string>

namespace platform {

// Writes to `target` (a new file of its own) the JPEG at `source` turned and
// mirrored upright by the EXIF orientation (2 to 8, as picturedecode.h reads
// them), with none of the source's metadata (no orientation left to turn it
// again). False, with nothing written, when the turn cannot be made without
// a decode: another orientation, not a JPEG, a CMYK JPEG, a JPEG whose size
// is not a whole number of its blocks along an edge the turn moves, one that
// does not decode whole (a file cut short: any warning stops it), or a
// target that cannot be written. The caller then decodes the picture (which
// also tells why it cannot be used, where that is so). A picture with a
// colour profile is the caller's to convert: it is not looked at here.
bool turn_jpeg_upright(const std::string& source, int orientation, const std::string& target);

}
