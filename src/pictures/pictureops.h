#pragma once
// Picture operations of the photo list, the crop and brightness dialogs and
// the upload. They run on any thread: they take and give wxImage (never
// wxBitmap) and do their heavy work through libvips (platform/pictureengine.h):
// JPEG decoding shrinks on load for thumbnails and previews, and a picture
// saved over its file goes through a temporary file in the same folder, so
// a failed save leaves the original whole.
//
// Every picture file is read through platform/picturedecode.h: its size is
// checked from its header before anything is decoded (no picture over
// platform::max_picture_pixels is), "upright" means turned and mirrored by
// its EXIF orientation (all eight), and a picture with a colour profile is
// read in sRGB. Formats vips does not read go to the toolkit's handler of
// their format, only when their header was read.
#include "platform/picturedecode.h"

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <string>

// --- loading ---------------------------------------------------------------

// The EXIF orientation of the picture file; 0 when it has none or it
// cannot be read.
int exif_orientation(const wxString& path);

// The picture loaded and turned upright; an invalid image when the file
// cannot be read.
wxImage load_picture(const wxString& path);

// The picture as stored in its file (no turn): a watermark, for example.
wxImage load_stored_picture(const wxString& path);

// The watermark as stored in its file, taken only whole (the check of a
// picture being added: a file cut short is never blended grey onto a
// picture); invalid, with the reason in *problem (when given), when it
// cannot be used.
wxImage load_watermark_picture(const wxString& path, std::string* problem = nullptr);

// Why the picture file cannot be sent as it is stored (too large, not a
// picture, cut short: platform::sent_picture_problem, which decodes no
// pixel of a JPEG, PNG or WebP); empty when it can.
std::string stored_picture_problem(const wxString& path);

// --- automatic crop --------------------------------------------------------

// The setting "Auto Crop": 0 none, 1 every picture, 2 the first picture
// only (anything else reads as 0).
int auto_crop_mode();

// The part of a picture of this size that the automatic crop keeps at this
// index (its position in the listing): a centred square when mode is 1, or 2
// with index 0; the whole picture otherwise.
wxRect auto_crop_rect(int mode, int index, wxSize size);
// Whether it keeps a square at all at this index.
bool auto_crop_cuts(int mode, int index);

// The picture cut to auto_crop_rect (the same picture when that is whole).
wxImage auto_crop(int mode, int index, const wxImage& picture);
// The same with the mode of the setting.
wxImage auto_crop(int index, const wxImage& picture);

// --- watermark, brightness -------------------------------------------------

// The picture with the watermark blended over its bottom-right corner by the
// watermark's alpha (its mask colour is not transparent); a watermark larger
// than the picture is cut off at its top and left.
wxImage apply_watermark(const wxImage& picture, const wxImage& watermark);

// Every pixel's channels scaled by contrast percent (capped at 255, integer
// part), then lightened (brightness above 100, 200 white) or darkened (below
// 100, 0 black) as wxColour::ChangeLightness does. Pixels of the mask colour
// stay; alpha and mask colour are copied. Both percentages 0 to 200.
wxImage adjust_brightness(const wxImage& picture, int brightness, int contrast);

// The contrast (100 to 198) at which the automatic brightness stops: the
// first of 100 + k, k = 0..98, whose adjusted picture (brightness 100) has
// pure white as its most frequent colour, ties going to the colour met first
// in the picture; 0 when none does.
int auto_brightness_contrast(const wxImage& picture);

// --- fitting, thumbnails, previews -----------------------------------------

inline constexpr int photo_thumbnail_width = 90;
inline constexpr int photo_thumbnail_height = 60;

// A picture of this size fitted into the box keeping its proportions
// (integer arithmetic; at least one pixel each way). 0 x 0 for an empty
// picture.
wxSize fit_inside(wxSize picture, wxSize box);

// The photo list's thumbnail of the picture at this index: upright,
// auto-cropped by `mode`, fitted into 90 x 60 and padded with white on the
// right and bottom. A file that cannot be read gives a white thumbnail.
wxImage make_photo_thumbnail(const wxString& path, int index, int mode);

// The picture upright (no automatic crop) fitted into `box` but never
// enlarged, decoded at that size (JPEG shrink on load), for showing it on
// screen; its whole upright size goes to *upright_size. Invalid (and 0 x 0)
// when the file cannot be read.
wxImage load_picture_for_screen(const wxString& path, wxSize box, wxSize* upright_size);

// The preview of the picture at this index fitted into `box`: upright and
// auto-cropped by `mode`; index 0 gets the watermark (when it is a valid
// image) as it would sit on the full-size picture. Invalid when the file
// cannot be read or the box is empty.
wxImage make_photo_preview(const wxString& path, int index, int mode, const wxImage& watermark, wxSize box);

// --- pictures being added ---------------------------------------------------

// A picture being added to the photo list: its thumbnail (as
// make_photo_thumbnail makes it) or, when it cannot be used, why not in
// `problem` (the thumbnail then invalid): more than 100 megapixels (seen
// from the file's header, before anything is decoded), or pixels that do not
// decode whole (a file cut short, no picture at all).
struct added_picture {
    wxImage thumbnail;
    std::string problem;
};
added_picture check_added_picture(const wxString& path, int index, int mode);

// A picture the seller chose or a camera sent, to be used elsewhere than in
// the photo list (an editor's picture), read with the same check: `how`
// with the whole picture decoded, so that a file cut short, one of more than
// 100 megapixels or no picture at all is refused with its reason in
// `problem` (the picture then invalid). Any thread.
struct checked_picture {
    wxImage picture;
    std::string problem;
};
checked_picture read_checked_picture(const wxString& path, platform::picture_reading how);

// --- edits of picture files ------------------------------------------------
// Each reads the picture upright (turned by its EXIF orientation, as the
// seller sees it and the dialogs show it) and in sRGB, changes it and saves
// it over its file in the format of its extension, without its old metadata
// (so with nothing left to turn it). False with the reason in *error (when
// given) when the file is refused (over 100 megapixels: nothing is decoded),
// does not decode whole (the check of a picture being added: a file cut
// short is never saved back with its missing part grey), cannot be read or
// written; the file is then as it was.

bool save_picture(const wxImage& picture, const wxString& path, std::string* error = nullptr);
bool rotate_picture_file(const wxString& path, bool clockwise, std::string* error = nullptr);
// The rectangle in upright picture pixels, cut to the picture; an empty
// cut fails; a rectangle that keeps the whole picture leaves the file as it
// is (true).
bool crop_picture_file(const wxString& path, wxRect rect, std::string* error = nullptr);
bool brighten_picture_file(const wxString& path, int brightness, int contrast, std::string* error = nullptr);
// Saves only when auto_brightness_contrast finds a contrast; false (and the
// file untouched) otherwise.
bool auto_brighten_picture_file(const wxString& path, std::string* error = nullptr);

// The picture as it is uploaded: upright, in sRGB, auto-cropped by mode at
// index, with the watermark (when valid) at index 0, written to `target` (a
// new file of its own, not yet there) in the format of its extension, with
// no orientation left to turn it again.
// Read as the edits read it: a file that does not decode whole (cut short
// after it was added) fails with the reason, and nothing is written; then
// *refused (when given) holds the picture's own problem, as the check of a
// picture being added says it (empty when the copy failed for another
// reason: the target could not be written). The decoding and the saving of
// the copy overlap where the turn allows.
bool prepare_picture(const wxString& path, int index, int mode, const wxImage& watermark, const wxString& target,
                     std::string* error = nullptr, std::string* refused = nullptr);

// Whether the file may be uploaded as it is: it has no orientation that
// would make eBay turn it (else prepare_picture makes it upright first).
bool picture_uploads_as_stored(const wxString& path);
