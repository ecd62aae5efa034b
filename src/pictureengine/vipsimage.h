#pragma once
// libvips for the picture work: start-up, conversion to and from wxImage, and
// saving a picture over its file (replacefile.h) so that a failed save
// leaves the old file whole. Everything here is safe on any thread (vips images are immutable and
// reference counted); wxImage values handed in or out are not shared with
// anything else.
#include <vips/vips8>
#include <wx/image.h>

#include <optional>
#include <string>

namespace pictureengine {

// Starts libvips once for the process (further calls do nothing). libvips
// asks to be started on the main thread, and its start reads the
// environment, which is not safe while another thread changes it: the
// program starts it there before any other thread runs (librarystart.h).
// The first picture opened starts it too.
void start_vips();

// Opens a picture file; decoding is lazy (the header is read now, the pixels
// when something asks for them). `sequential` suits a single top-to-bottom
// pass. Nothing when the file is missing or not a picture vips reads.
std::optional<vips::VImage> open_vips_picture(const std::string& path, bool sequential = false);

// A vips image as an 8-bit RGB wxImage; an alpha band becomes the wxImage's
// alpha. Grey, CMYK and 16-bit pictures are converted first. Decodes the
// image; throws vips::VError when that fails.
wxImage to_wx_image(const vips::VImage& image);

// A wxImage as an 8-bit sRGB vips image (copied). The alpha channel becomes
// an alpha band; with `mask_as_alpha` a mask colour does too (its pixels
// transparent), else the mask is ignored.
vips::VImage to_vips_image(const wxImage& image, bool mask_as_alpha);

// The image in sRGB when it carries a colour profile (converted by it, the
// profile then dropped: a picture without one is sRGB); as it is when it has
// none or the profile cannot be used.
vips::VImage in_srgb(const vips::VImage& image);

// Saves the image over `path` in the format of its extension (JPEG, PNG,
// TIFF, WebP, GIF, ...; other extensions fall back to wxImage's handlers),
// in sRGB (in_srgb: the colours stay as they were seen) and without the
// source's metadata (no EXIF orientation rides along), through
// replace_file. Formats that lose detail (JPEG, WebP) are saved at
// saved_picture_quality: eBay warns about pictures saved below 90, and a
// picture edited again and again loses a little each time.
inline constexpr int saved_picture_quality = 92;
bool save_vips_picture(const vips::VImage& image, const std::string& path, std::string* error = nullptr);
// The same written straight to a new file of its own that nobody reads
// while it is written (a temporary copy): no temporary name, no flush to
// the disk; a failed write leaves no file.
bool write_vips_copy(const vips::VImage& image, const std::string& path, std::string* error = nullptr);

// The extension's format is one vips writes itself (not through a blocked,
// untrusted saver).
bool vips_saves(const std::string& path);
// The file starts like a format vips reads itself (not through a blocked,
// untrusted loader).
bool vips_loads(const std::string& path);
// The loader (its type name, e.g. "VipsForeignLoadJpegFile") that vips would
// pick for the file by its content, among the trusted ones only, for
// vips::VImage::call with "filename" and "out"; null when none reads it.
// The untrusted loaders are not even asked: some are slow to look (one
// opens every file as a slide database). Any thread.
const char* vips_trusted_loader(const std::string& path);

}
