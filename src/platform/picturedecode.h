#pragma once
// The one way a picture file is decoded: the listing's pictures (shown,
// thumbnailed, edited, prepared for the upload), the watermark, the picture
// on an inventory tag and the history's thumbnails all come through here.
//
// The size comes first: the file's header is read (vips's header reader, or
// toolkitpictureheader.h for the formats only the toolkit decodes) and a
// picture of more than max_picture_pixels, or one whose header cannot be
// read, is refused before a pixel is decoded.
//
// Then the picture is made as the seller sees it in any viewer: "upright"
// turns and mirrors it by its EXIF orientation (1 as stored, 2 mirrored left
// to right, 3 a half turn, 4 mirrored top to bottom, 5 mirrored across the
// top-left to bottom-right diagonal, 6 a quarter turn clockwise, 7 mirrored
// across the other diagonal, 8 a quarter turn anticlockwise; no tag, another
// value or an EXIF block that cannot be read: as stored), and the result
// carries no orientation that would turn it again. A picture with a colour
// profile (a phone's Display P3, Adobe RGB, CMYK) is converted to sRGB, what
// screens and eBay show; a profile that cannot be used leaves the pixels as
// they are.
//
// Any thread. The work is the picture engine's (pictureengine.h), loaded on
// the first call: without it, every picture is refused with the loader's
// reason as its problem.
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <optional>
#include <string>

namespace platform {

// No picture larger than this is decoded (eBay's own limit lies far below;
// a larger one would fill the memory).
inline constexpr long long max_picture_pixels = 100'000'000;

// Why a picture is refused (picture_header::problem).
inline constexpr const char* picture_too_large_problem = "it has more than 100 megapixels";
inline constexpr const char* picture_unreadable_problem = "it cannot be read as a picture";
inline constexpr const char* picture_incomplete_problem = "it is damaged or incomplete (cut short)";

// What a picture file's header says, read without decoding a pixel.
struct picture_header {
    // Empty when the picture may be decoded; else why not (one of the
    // problems above).
    std::string problem;
    // vips's loader for the file; null for a file the toolkit decodes.
    const char* loader = nullptr;
    wxBitmapType toolkit_type = wxBITMAP_TYPE_INVALID;
    // The size as stored (vips's files only: 0 x 0 for the toolkit's).
    wxSize stored;
    // The EXIF orientation, 0 when the file has none or it cannot be read.
    int orientation = 0;

    bool ok() const { return problem.empty(); }
    // Whether the upright picture is the stored one (no orientation to apply).
    bool stored_upright() const { return orientation < 2 || orientation > 8; }
    // The size upright (0 x 0 when the header does not tell).
    wxSize upright() const;
};
picture_header read_picture_header(const std::string& path);

struct picture_reading {
    // Turned and mirrored by the EXIF orientation; false: as stored.
    bool upright = true;
    // A single pass from top to bottom (saving the whole picture once); a
    // picture that a turn reads in another order (orientation 3 and up) is
    // decoded whole into memory in that pass, here.
    bool sequential = false;
    // A picture that does not decode whole (a file cut short) fails, with
    // picture_incomplete_problem; else what is missing comes grey.
    bool whole = false;
    // With `whole` and no `size`: for a caller that asks for every pixel
    // once (saving a copy), the pixels are checked as they are read (the
    // save fails then) instead of in a pass of their own first; the file's
    // own structure is still checked when it is opened.
    bool whole_as_read = false;
    // Not empty: the picture shrunk to exactly this size (upright pixels)
    // while it is read (a JPEG is decoded at a fraction of its size); with
    // `centre`, cut to the centre of the picture where the proportions
    // differ, else stretched.
    wxSize size;
    bool centre = false;
    // Not empty (and `size` empty): a picture larger than this box is shrunk
    // while it is read to fit inside it, its proportions kept (at least one
    // pixel each way); a smaller one comes at its own size.
    wxSize fit;
};

// The size a picture of `size` takes fitted inside `box` by picture_reading's
// `fit`: its own size when it fits.
wxSize size_fitted_within(wxSize size, wxSize box);

// Why the picture file may not be used (its header's problem, or it does
// not decode whole: the check of picture_reading's `whole` alone, with no
// picture made); empty when it may.
std::string whole_picture_problem(const std::string& path);

// Why the picture file may not be sent as it is stored: its header's
// problem, or it is cut short. A JPEG, PNG or WebP tells a cut by its own
// structure (the end it announces is missing) and no pixel is decoded: a
// camera's picture costs a read of its headers and its end. A picture of
// another format is decoded whole (whole_picture_problem).
std::string sent_picture_problem(const std::string& path);

// The same as a wxImage (decoded); invalid when refused or unreadable.
wxImage decode_picture(const std::string& path, const picture_reading& how = {}, std::string* problem = nullptr);

// A picture of a format only the toolkit decodes, which the caller knows the
// file to be (a part picture is a BMP): the same size check from its header,
// then that format's handler alone, as stored. vips's loaders are not asked
// whether one of them reads the file (each would open it to look), and the
// pixels make no round trip through vips: the cost of a small picture is
// that of reading it. Invalid, with *problem set, when the header is not one
// of `type`, announces more than max_picture_pixels, or the file does not
// decode.
wxImage decode_toolkit_picture(const std::string& path, wxBitmapType type, std::string* problem = nullptr);

// A picture received as bytes (a reply from a server), decoded the same way
// through a temporary file of its own.
wxImage decode_picture_bytes(const std::string& bytes, const picture_reading& how = {},
                             std::string* problem = nullptr);

// The formats a picture from a server may come in, or-ed into a set: a
// server is taken at its word only for the formats it sends (each reader of
// the toolkit's other formats is one more way for a reply to harm).
enum picture_format : unsigned {
    jpeg_picture = 1u << 0,
    png_picture = 1u << 1,
    webp_picture = 1u << 2,
    gif_picture = 1u << 3,
    bmp_picture = 1u << 4,
};
using picture_formats = unsigned;

// whole_picture_problem of picture bytes (a reply from a server): empty when
// they are a picture of one of the formats `taken` that decodes whole. A
// picture of another format is refused by its header, before a pixel is
// decoded ("it is not a JPEG or PNG picture").
std::string whole_picture_bytes_problem(const std::string& bytes, picture_formats taken);

}
