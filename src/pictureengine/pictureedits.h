#pragma once
// The edits of the seller's pictures that libvips does: the watermark, a
// save over a file, a turn or crop saved over its file, and the copy an
// upload sends (platform/pictureengine.h says what each does). Any thread.
#include "platform/pictureengine.h"

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <functional>
#include <string>

namespace pictureengine {

wxImage watermarked(const wxImage& picture, const wxImage& watermark);
bool save(const wxImage& picture, const std::string& path, std::string* error);
bool edit_file(const std::string& path, const platform::picture_reading& how, const platform::picture_edit& edit,
               std::string* error, std::string* unread);
bool write_copy(const std::string& path, const platform::picture_reading& how,
                const std::function<wxRect(wxSize)>& crop_for, const wxImage& watermark, const std::string& target,
                std::string* error, std::string* unread);

}
