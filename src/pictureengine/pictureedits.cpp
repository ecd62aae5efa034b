#include "pictureengine/pictureedits.h"

#include "pictureengine/vipsimage.h"
#include "pictureengine/vipspicture.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace pictureengine {

namespace {

void set_error(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// The watermark's part that fits the picture (its bottom-right part) and
// where it goes.
struct watermark_place {
    wxRect part;      // in the watermark
    wxPoint at;       // in the picture
};

watermark_place place_watermark(wxSize picture, wxSize watermark)
{
    const int w = std::min(picture.x, watermark.x);
    const int h = std::min(picture.y, watermark.y);
    return {wxRect(watermark.x - w, watermark.y - h, w, h), wxPoint(picture.x - w, picture.y - h)};
}

// The watermark blended over the bottom-right corner of a vips picture.
vips::VImage watermarked(vips::VImage picture, const vips::VImage& watermark)
{
    if (picture.interpretation() != VIPS_INTERPRETATION_sRGB || picture.bands() < 3
        || picture.format() != VIPS_FORMAT_UCHAR)
        picture = picture.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR);
    const auto place = place_watermark(wxSize(picture.width(), picture.height()),
                                       wxSize(watermark.width(), watermark.height()));
    if (place.part.IsEmpty())
        return picture;
    vips::VImage mark = watermark.extract_area(place.part.x, place.part.y, place.part.width, place.part.height);
    vips::VImage base = picture.extract_area(place.at.x, place.at.y, place.part.width, place.part.height);
    const bool base_alpha = picture.has_alpha();
    vips::VImage blended = base;
    if (mark.bands() == 4) {
        // Straight alpha blend in 8-bit sRGB: base + (mark - base) * a / 255.
        vips::VImage colour = mark.extract_band(0, vips::VImage::option()->set("n", 3));
        vips::VImage alpha = mark.extract_band(3) / 255.0;
        vips::VImage rgb = base_alpha ? base.extract_band(0, vips::VImage::option()->set("n", 3)) : base;
        vips::VImage mixed = (rgb + (colour - rgb) * alpha).cast(VIPS_FORMAT_UCHAR);
        blended = base_alpha ? mixed.bandjoin(base.extract_band(3)) : mixed;
    } else {
        blended = base_alpha ? mark.bandjoin(base.extract_band(3)) : mark;
    }
    return picture.insert(blended, place.at.x, place.at.y);
}

// The picture as `how` asks; nothing, with why in *unread, when it is
// refused or cannot be read.
std::optional<vips::VImage> opened(const std::string& path, const platform::picture_reading& how,
                                   std::string* unread)
{
    std::string problem;
    auto image = open_picture(path, how, &problem);
    if (!image)
        set_error(unread, std::move(problem));
    return image;
}

}

wxImage watermarked(const wxImage& picture, const wxImage& watermark)
{
    if (!picture.IsOk() || !watermark.IsOk())
        return picture;
    wxImage result = to_wx_image(watermarked(to_vips_image(picture, false), to_vips_image(watermark, false)));
    if (picture.HasMask())
        result.SetMaskColour(picture.GetMaskRed(), picture.GetMaskGreen(), picture.GetMaskBlue());
    return result;
}

bool save(const wxImage& picture, const std::string& path, std::string* error)
{
    return save_vips_picture(to_vips_image(picture, false), path, error);
}

bool edit_file(const std::string& path, const platform::picture_reading& how, const platform::picture_edit& edit,
               std::string* error, std::string* unread)
{
    const auto image = opened(path, how, unread);
    if (!image)
        return false;
    try {
        vips::VImage edited;
        switch (edit.what) {
        case platform::picture_edit::turn_clockwise: edited = image->rot90(); break;
        case platform::picture_edit::turn_anticlockwise: edited = image->rot270(); break;
        case platform::picture_edit::crop: {
            const wxRect whole(0, 0, image->width(), image->height());
            const wxRect part = edit.rect.Intersect(whole);
            // A crop that keeps the whole picture changes nothing: the file
            // is not saved again.
            if (part == whole)
                return true;
            if (part.IsEmpty())
                throw vips::VError("The crop leaves nothing of the picture");
            edited = image->extract_area(part.x, part.y, part.width, part.height);
            break;
        }
        }
        return save_vips_picture(edited, path, error);
    } catch (const vips::VError& e) {
        set_error(error, e.what());
        vips_error_clear();
        return false;
    }
}

bool write_copy(const std::string& path, const platform::picture_reading& how,
                const std::function<wxRect(wxSize)>& crop_for, const wxImage& watermark, const std::string& target,
                std::string* error, std::string* unread)
{
    const auto image = opened(path, how, unread);
    if (!image)
        return false;
    try {
        vips::VImage picture = *image;
        const wxSize size(picture.width(), picture.height());
        const wxRect crop = crop_for(size);
        if (crop.GetSize() != size)
            picture = picture.extract_area(crop.x, crop.y, crop.width, crop.height);
        if (watermark.IsOk())
            picture = watermarked(picture, to_vips_image(watermark, false));
        // A copy of its own, sent once and removed: written straight.
        if (write_vips_copy(picture, target, error))
            return true;
    } catch (const vips::VError& e) {
        set_error(error, e.what());
        vips_error_clear();
    }
    // Whether the save failed on the picture's own pixels (nothing was
    // written either way): the check of a picture being added tells.
    if (std::string own = whole_problem(path); !own.empty())
        set_error(unread, std::move(own));
    return false;
}

}
