#pragma once
// The size a picture file announces in its header, for the formats the
// toolkit's image handlers decode and vips does not read. The toolkit
// allocates a picture's pixels from its header alone, before it has read
// any of them, so a file of a few bytes can ask for gigabytes: a file is
// handed to the toolkit only when this function has recognised its format
// and read its size, and then only to that format's handler.
//
// Recognised, each with the toolkit's type and its announced pixel count
// (width times height, as the toolkit's handler reads them; capped, never
// overflowing):
// - BMP ("BM"): the 32-bit size of the info header, the 16-bit one of the
//   old OS/2 header.
// - PCX (byte 0 is 10, version 5 or later): xmin..xmax by ymin..ymax;
//   a maximum below its minimum is not a size.
// - TGA (no signature): colour map type 0 or 1, image type 1, 2, 3, 9, 10
//   or 11, 8, 16, 24 or 32 bits a pixel; width and height at 12 and 14.
// - PNM (P2, P3, P5, P6, after any comment lines): the toolkit skips the
//   rest of the line of the magic number, then comment lines, then reads
//   width, height and the largest sample value as three words; the largest
//   value must lie in 1..65535 (the toolkit divides by it, kept in 16
//   bits). Anything it might read differently (a
//   word that is not plain decimal digits, a byte outside ASCII, a header
//   not complete within the first 64 KiB) is not a size.
// - IFF ILBM ("FORM" .... "ILBM"): every BMHD chunk before the first BODY,
//   the largest counting; the last of them, which the toolkit decodes by,
//   must have a width and 1 to 8 bit planes, or 24 (it divides by the
//   bytes of a row of all planes and makes a colour map by their number).
// - ICO and CUR (reserved 0, type 1 or 2, at least one image): every image
//   of the directory, the largest counting; an image stored as PNG by its
//   IHDR, one stored as a DIB by its info header (the height there covers
//   the picture and its mask).
// Anything else (XPM, ANI, GIF, JPEG, PNG, TIFF, a file that is no
// picture, a header cut short, an icon image the file does not hold): none.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>

struct toolkit_picture_size {
    wxBitmapType type;
    std::uint64_t pixels;
};

// Reads only the header bytes it needs (for an icon, each image's first
// bytes; for IFF, the chunk headers). Any thread.
std::optional<toolkit_picture_size> toolkit_picture_header(const wxString& path);
