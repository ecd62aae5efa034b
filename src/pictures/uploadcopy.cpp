#include "pictures/uploadcopy.h"

#include "pictures/pictureops.h"

namespace copies_ahead {

std::optional<copy_shape> upload_copy(const wxString& picture, std::size_t place, int mode,
                                      const std::function<wxString()>& readable_watermark)
{
    copy_shape shape;
    shape.picture = picture;
    // Only the first picture carries the watermark.
    if (place == 0 && readable_watermark)
        shape.watermark = readable_watermark();
    shape.square = auto_crop_cuts(mode, static_cast<int>(place));
    // A picture with an EXIF orientation goes up upright, as the copies do,
    // so that the set agrees however eBay reads the tag. Under an automatic
    // crop every picture goes as a copy.
    if (shape.watermark.empty() && mode == 0 && picture_uploads_as_stored(picture))
        return std::nullopt;
    return shape;
}

bool make_copy(const copy_shape& shape, const wxImage& watermark, const wxString& target, std::string* error,
               std::string* refused)
{
    // The place 0 carries the watermark; mode 1 cuts the picture square.
    return prepare_picture(shape.picture, 0, shape.square ? 1 : 0, shape.watermark.empty() ? wxImage() : watermark,
                           target, error, refused);
}

}
