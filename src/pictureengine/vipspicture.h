#pragma once
// The picture readers of platform/picturedecode.h as the engine does them,
// and the vips images they are made of, for the engine's own work (the
// edits) and for tests. vips images are lazy: decoded when their pixels
// are asked for, throwing vips::VError when that fails. Any thread.
#include "platform/picturedecode.h"

#include <vips/vips8>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <optional>
#include <string>

namespace pictureengine {

// platform::read_picture_header and the rest, by the same rules.
platform::picture_header read_header(const std::string& path);
std::string whole_problem(const std::string& path);
std::string sent_problem(const std::string& path);
wxImage decode(const std::string& path, const platform::picture_reading& how, std::string* problem);
wxImage decode_toolkit(const std::string& path, wxBitmapType type, std::string* problem);
wxImage decode_bytes(const std::string& bytes, const platform::picture_reading& how, std::string* problem);
std::string whole_bytes_problem(const std::string& bytes, platform::picture_formats taken);

// The picture as `how` asks, after the header's check: nothing when the file
// is refused or cannot be read, and then *problem (when given) says why.
// With `whole`, every pixel is decoded here once (at an eighth of the size
// for a JPEG) so that a picture cut short is refused now.
std::optional<vips::VImage> open_picture(const std::string& path, const platform::picture_reading& how = {},
                                         std::string* problem = nullptr);

// The image turned and mirrored by an EXIF orientation (see
// platform/picturedecode.h), without the orientation in its metadata.
vips::VImage upright_by_orientation(const vips::VImage& image, int orientation);

}
