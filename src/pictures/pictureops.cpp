/*
 * Provides the picture work the photo list and its dialogs run on files: reading headers and
 * decoding, auto-cropping to a centred square, fitting into a box, thumbnails, previews and the
 * edits saved back over a file. Every sized read goes through fitted_picture, which asks the
 * decoder for the fitted size directly when the header names a loader, and otherwise decodes the
 * whole picture, crops it and scales it. Edits and upload copies read with edit_reading, so a file
 * that does not decode whole is refused rather than written back. The auto-crop mode comes from
 * the setting: 0 cuts nothing, 1 cuts every picture and 2 cuts only the first.
 */
#include "pictures/pictureops.h"

#include "core/settings.h"
#include "platform/picturedecode.h"
#include "platform/pictureengine.h"

#include <wx/colour.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// A null error pointer simply drops the message.
void set_error(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

wxImage white_image(wxSize size)
{
    // Passing false leaves the pixels uninitialised, so SetRGB must fill every one of them with
    // white.
    wxImage image(size.x, size.y, false);
    image.SetRGB(wxRect(size), 255, 255, 255);
    return image;
}

// The upright, auto-cropped picture scaled to fit the box, shrunk while it
// is read (platform/picturedecode.h). Also gives the upright cropped size.
// Invalid when unreadable. With `problem`, a picture is taken only whole
// and not too large; why not goes there.
wxImage fitted_picture(const wxString& path, int index, int mode, wxSize box, wxSize* cropped_size,
                       std::string* problem = nullptr)
{
    const std::string name = utf8(path);
    const auto header = platform::read_picture_header(name);
    // A header that fails its check hands its reason to `problem` and yields an invalid image
    // without decoding any pixels.
    if (!header.ok()) {
        // Never decoded, not even for a preview before the check has said no.
        if (problem)
            *problem = header.problem;
        return wxImage();
    }
    // With a loader, the crop is worked out on the header's upright size and the decoder shrinks
    // while reading. For example, 4000 x 3000 in mode 1 crops to (500, 0, 3000, 3000) and fits a
    // 90 x 60 box at 60 x 60.
    if (header.loader) {
        const wxSize upright = header.upright();
        const wxRect crop = auto_crop_rect(mode, index, upright);
        const wxSize fitted = fit_inside(crop.GetSize(), box);
        if (cropped_size)
            *cropped_size = crop.GetSize();
        // A zero size, from an empty crop or a box with no room, gives an invalid image rather
        // than a zero-sized decode.
        if (fitted.x <= 0 || fitted.y <= 0)
            return wxImage();
        platform::picture_reading how;
        how.size = fitted;
        how.centre = crop.GetSize() != upright;
        // The decode insists on a whole picture only when a caller wants the problem reported.
        how.whole = problem != nullptr;
        return platform::decode_picture(name, how, problem);
    }
    // Without a loader, the picture is decoded at full size, cropped, and then scaled with high
    // quality.
    const wxImage picture = auto_crop(mode, index, platform::decode_picture(name, {}, problem));
    if (!picture.IsOk())
        return wxImage();
    if (cropped_size)
        *cropped_size = picture.GetSize();
    const wxSize fitted = fit_inside(picture.GetSize(), box);
    if (fitted.x <= 0 || fitted.y <= 0)
        return wxImage();
    return picture.Scale(fitted.x, fitted.y, wxIMAGE_QUALITY_HIGH);
}

// How an edit reads the picture it saves over its file: upright, and only
// whole, with the check a picture gets when it is added (a file cut short
// is refused, never saved back with its missing part grey).
platform::picture_reading edit_reading()
{
    platform::picture_reading how;
    how.whole = true;
    return how;
}

// An edit of the upright picture saved over its file: the saved file has
// no orientation left to turn it.
bool edit_file(const wxString& path, const platform::picture_edit& edit, std::string* error)
{
    // `unread` is filled only when reading failed, so other engine failures keep the error text
    // the engine set.
    std::string unread;
    if (platform::pictures_engine().edit_file(utf8(path), edit_reading(), edit, error, &unread))
        return true;
    if (!unread.empty())
        set_error(error, "Cannot read " + utf8(path) + ": " + unread + ".");
    return false;
}

// A change of the upright picture's pixels (as a wxImage) saved over its file.
template <class Change>
bool change_file(const wxString& path, std::string* error, Change change)
{
    std::string problem;
    const wxImage picture = platform::decode_picture(utf8(path), edit_reading(), &problem);
    if (!picture.IsOk()) {
        set_error(error, "Cannot read " + utf8(path) + ": " + problem + ".");
        return false;
    }
    // A change that gives nullopt returns false without setting any error.
    const std::optional<wxImage> changed = change(picture);
    return changed && save_picture(*changed, path, error);
}

}

int exif_orientation(const wxString& path)
{
    // Only the header is read, so no pixels are decoded.
    return platform::read_picture_header(utf8(path)).orientation;
}

wxImage load_picture(const wxString& path)
{
    return platform::decode_picture(utf8(path));
}

// Turned off, so the pixels come as stored, ignoring the orientation.
wxImage load_stored_picture(const wxString& path)
{
    platform::picture_reading how;
    how.upright = false;
    return platform::decode_picture(utf8(path), how);
}

// The watermark is read as stored and only whole; the reason for a refusal goes to `problem`.
wxImage load_watermark_picture(const wxString& path, std::string* problem)
{
    platform::picture_reading how;
    how.upright = false;
    how.whole = true;
    return platform::decode_picture(utf8(path), how, problem);
}

std::string stored_picture_problem(const wxString& path)
{
    return platform::sent_picture_problem(utf8(path));
}

int auto_crop_mode()
{
    // Any setting outside 0 to 2 counts as 0, no auto crop.
    const int mode = setting::auto_crop.get();
    return mode >= 0 && mode <= 2 ? mode : 0;
}

bool auto_crop_cuts(int mode, int index)
{
    // Mode 1 cuts every picture, mode 2 cuts only the first (index 0), and any other mode cuts
    // nothing.
    return mode == 1 || (mode == 2 && index == 0);
}

wxRect auto_crop_rect(int mode, int index, wxSize size)
{
    if (!auto_crop_cuts(mode, index) || size.x <= 0 || size.y <= 0)
        return wxRect(size);
    // A landscape picture gives a square of its height, centred across: 4000 x 3000 becomes (500,
    // 0, 3000, 3000). A portrait or square picture gives a square of its width, centred down,
    // which for a square is the whole picture.
    if (size.y < size.x)
        return wxRect((size.x - size.y) / 2, 0, size.y, size.y);
    return wxRect(0, (size.y - size.x) / 2, size.x, size.x);
}

wxImage auto_crop(int mode, int index, const wxImage& picture)
{
    if (!picture.IsOk())
        return picture;
    const wxRect rect = auto_crop_rect(mode, index, picture.GetSize());
    // When nothing is cut, the picture is returned as it is instead of as a sub-image.
    if (rect.GetSize() == picture.GetSize())
        return picture;
    return picture.GetSubImage(rect);
}

wxImage auto_crop(int index, const wxImage& picture)
{
    // Uses the mode currently set.
    return auto_crop(auto_crop_mode(), index, picture);
}

wxImage apply_watermark(const wxImage& picture, const wxImage& watermark)
{
    return platform::pictures_engine().watermarked(picture, watermark);
}

namespace {

// What adjust_brightness does to one channel value.
std::array<unsigned char, 256> brightness_table(int brightness, int contrast)
{
    std::array<unsigned char, 256> table{};
    // Contrast first scales the value and caps it at 255 (contrast 150 turns 200 into 255).
    // ChangeLightness then applies brightness, where 100 leaves the value unchanged, lower darkens
    // and higher lightens.
    const double factor = contrast / 100.0;
    for (int v = 0; v < 256; ++v) {
        unsigned char c = static_cast<unsigned char>(std::min(v * factor, 255.0));
        unsigned char r = c, g = c, b = c;
        wxColour::ChangeLightness(&r, &g, &b, brightness);
        // All three channels hold the same value, so red alone carries the result.
        table[v] = r;
    }
    return table;
}

}

wxImage adjust_brightness(const wxImage& picture, int brightness, int contrast)
{
    if (!picture.IsOk())
        return picture;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    wxImage result(width, height, false);
    const auto table = brightness_table(brightness, contrast);
    const bool masked = picture.HasMask();
    const unsigned char mr = picture.GetMaskRed(), mg = picture.GetMaskGreen(), mb = picture.GetMaskBlue();
    const unsigned char* in = picture.GetData();
    unsigned char* out = result.GetData();
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i, in += 3, out += 3) {
        // A pixel in the mask colour is copied unchanged, so the mask still marks the same pixels
        // afterwards.
        if (masked && in[0] == mr && in[1] == mg && in[2] == mb) {
            out[0] = in[0], out[1] = in[1], out[2] = in[2];
            continue;
        }
        out[0] = table[in[0]], out[1] = table[in[1]], out[2] = table[in[2]];
    }
    // The alpha channel is copied unchanged; only the colours are adjusted.
    if (picture.HasAlpha()) {
        result.SetAlpha();
        std::copy_n(picture.GetAlpha(), count, result.GetAlpha());
    }
    if (masked)
        result.SetMaskColour(mr, mg, mb);
    return result;
}

int auto_brightness_contrast(const wxImage& picture)
{
    // Tries contrast 100 to 198 at brightness 100 and returns the first contrast at which the most
    // frequent adjusted colour is pure white, or 0 when none is. For example, if grey 200 stays
    // the most frequent colour, contrast 127 gives 254 and contrast 128 gives 255, so the result
    // is 128.
    if (!picture.IsOk())
        return 0;
    // The colours of the picture with their counts, in the order first met;
    // the adjusted picture's counts follow from these, so the picture is
    // read once for all 99 tries.
    struct colour_count {
        std::uint32_t colour;
        std::uint64_t count;
    };
    std::vector<colour_count> colours;
    {
        std::unordered_map<std::uint32_t, std::size_t> position;
        const unsigned char* p = picture.GetData();
        const size_t count = size_t(picture.GetWidth()) * size_t(picture.GetHeight());
        for (size_t i = 0; i < count; ++i, p += 3) {
            // Each pixel is packed as 0xRRGGBB so that a colour can be a map key.
            const std::uint32_t colour = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            auto [it, added] = position.try_emplace(colour, colours.size());
            if (added)
                colours.push_back({colour, 0});
            ++colours[it->second].count;
        }
    }
    const bool masked = picture.HasMask();
    const std::uint32_t mask = std::uint32_t(picture.GetMaskRed()) << 16 | std::uint32_t(picture.GetMaskGreen()) << 8
                               | picture.GetMaskBlue();
    std::unordered_map<std::uint32_t, std::uint64_t> counts;
    // At most 99 tries, contrast 100 through 198.
    for (int k = 0; k <= 98; ++k) {
        const int contrast = 100 + k;
        const auto table = brightness_table(100, contrast);
        const auto adjusted = [&](std::uint32_t colour) {
            if (masked && colour == mask)
                return colour;
            return std::uint32_t(table[colour >> 16 & 0xff]) << 16 | std::uint32_t(table[colour >> 8 & 0xff]) << 8
                   | table[colour & 0xff];
        };
        // Distinct colours can map to the same adjusted colour, so their counts are merged again
        // on each try.
        counts.clear();
        std::uint64_t top = 0;
        for (const auto& c : colours)
            top = std::max(top, counts[adjusted(c.colour)] += c.count);
        // The most frequent colour; of equals, the one met first.
        for (const auto& c : colours) {
            const std::uint32_t colour = adjusted(c.colour);
            // Only the first colour, in order met, that reaches the top count is tested; if it is
            // not white, this contrast fails.
            if (counts[colour] == top) {
                if (colour == 0xffffff)
                    return contrast;
                break;
            }
        }
    }
    return 0;
}

wxSize fit_inside(wxSize picture, wxSize box)
{
    // Any non-positive dimension gives 0 x 0, which callers treat as nothing to draw.
    if (picture.x <= 0 || picture.y <= 0 || box.x <= 0 || box.y <= 0)
        return wxSize(0, 0);
    // 64-bit products keep large pictures times large boxes from overflowing.
    const std::int64_t w = picture.x, h = picture.y, bw = box.x, bh = box.y;
    std::int64_t fw, fh;
    // The side whose ratio is tighter takes the box's length. For example, 4000 x 3000 into 90 x
    // 60 compares 270000 with 240000 and gives 80 x 60.
    if (h * bw < w * bh) {
        fw = bw;
        fh = h * bw / w;
    } else {
        fw = w * bh / h;
        fh = bh;
    }
    // At least 1 pixel each way: 10000 x 10 into 90 x 60 would otherwise get a height of 0.
    return wxSize(int(std::max<std::int64_t>(fw, 1)), int(std::max<std::int64_t>(fh, 1)));
}

namespace {

// The thumbnail of a picture already fitted into the thumbnail's box (white
// when invalid).
wxImage thumbnail_of_fitted(const wxImage& fitted)
{
    const wxSize box(photo_thumbnail_width, photo_thumbnail_height);
    // A thumbnail always has the full box size; an invalid picture leaves it plain white, and a
    // smaller one sits at its top-left corner.
    wxImage thumbnail = white_image(box);
    if (fitted.IsOk()) {
        // Flattened onto white: transparent parts show as the list's background.
        wxImage opaque = fitted;
        if (fitted.HasAlpha()) {
            opaque = fitted.Copy();
            unsigned char* rgb = opaque.GetData();
            const unsigned char* alpha = opaque.GetAlpha();
            const size_t count = size_t(opaque.GetWidth()) * size_t(opaque.GetHeight());
            // Alpha blending onto white: for example, value 100 at alpha 128 gives (12800 + 32385)
            // / 255 = 177.
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c)
                    rgb[i * 3 + c] = static_cast<unsigned char>((rgb[i * 3 + c] * alpha[i] + 255 * (255 - alpha[i])) / 255);
            opaque.ClearAlpha();
        }
        thumbnail.Paste(opaque, 0, 0);
    }
    return thumbnail;
}

}

wxImage make_photo_thumbnail(const wxString& path, int index, int mode)
{
    const wxSize box(photo_thumbnail_width, photo_thumbnail_height);
    // An unreadable file gives a white thumbnail, never an invalid one.
    return thumbnail_of_fitted(fitted_picture(path, index, mode, box, nullptr));
}

added_picture check_added_picture(const wxString& path, int index, int mode)
{
    added_picture added;
    const wxImage fitted = fitted_picture(path, index, mode, wxSize(photo_thumbnail_width, photo_thumbnail_height),
                                          nullptr, &added.problem);
    // A decode that fails without giving a reason still counts as a problem, so the picture is
    // refused.
    if (added.problem.empty() && !fitted.IsOk())
        added.problem = platform::picture_unreadable_problem;
    if (added.problem.empty())
        added.thumbnail = thumbnail_of_fitted(fitted);
    return added;
}

checked_picture read_checked_picture(const wxString& path, platform::picture_reading how)
{
    checked_picture checked;
    // Whole reading is forced whatever the caller asked for.
    how.whole = true;
    checked.picture = platform::decode_picture(utf8(path), how, &checked.problem);
    if (!checked.picture.IsOk() && checked.problem.empty())
        checked.problem = platform::picture_unreadable_problem;
    // A picture that decoded but came with a problem is still discarded, so the picture is valid
    // exactly when the problem is empty.
    if (!checked.problem.empty())
        checked.picture = wxImage();
    return checked;
}

wxImage load_picture_for_screen(const wxString& path, wxSize box, wxSize* upright_size)
{
    if (upright_size)
        *upright_size = wxSize(0, 0);
    const auto header = platform::read_picture_header(utf8(path));
    // When the header gives the size, the box is shrunk to it so that a small picture is not
    // enlarged; mode 0 means no auto crop.
    if (header.ok() && header.loader) {
        // Never enlarged: a small picture comes at its own size.
        const wxSize size = header.upright();
        box = wxSize(std::min(box.x, size.x), std::min(box.y, size.y));
    }
    wxSize size;
    wxImage picture = fitted_picture(path, 0, 0, box, &size);
    if (picture.IsOk() && upright_size)
        *upright_size = size;
    return picture;
}

wxImage make_photo_preview(const wxString& path, int index, int mode, const wxImage& watermark, wxSize box)
{
    wxSize cropped;
    wxImage preview = fitted_picture(path, index, mode, box, &cropped);
    // The watermark is applied only to the first picture, and only when the cropped size is known.
    if (!preview.IsOk() || index != 0 || !watermark.IsOk() || cropped.x <= 0)
        return preview;
    // The watermark as it sits on the full-size picture, scaled with it.
    const double scale = double(preview.GetWidth()) / cropped.x;
    const int w = std::max(1, int(watermark.GetWidth() * scale + 0.5));
    const int h = std::max(1, int(watermark.GetHeight() * scale + 0.5));
    return apply_watermark(preview, watermark.Scale(w, h, wxIMAGE_QUALITY_HIGH));
}

bool save_picture(const wxImage& picture, const wxString& path, std::string* error)
{
    // An invalid image fails with a message before the engine is called.
    if (!picture.IsOk()) {
        set_error(error, "No picture to save");
        return false;
    }
    return platform::pictures_engine().save(picture, utf8(path), error);
}

bool rotate_picture_file(const wxString& path, bool clockwise, std::string* error)
{
    platform::picture_edit turn;
    turn.what = clockwise ? platform::picture_edit::turn_clockwise : platform::picture_edit::turn_anticlockwise;
    return edit_file(path, turn, error);
}

bool crop_picture_file(const wxString& path, wxRect rect, std::string* error)
{
    platform::picture_edit crop;
    crop.what = platform::picture_edit::crop;
    crop.rect = rect;
    return edit_file(path, crop, error);
}

bool brighten_picture_file(const wxString& path, int brightness, int contrast, std::string* error)
{
    // Decodes the whole upright picture, adjusts it and saves it over the file.
    return change_file(path, error, [&](const wxImage& picture) -> std::optional<wxImage> {
        return adjust_brightness(picture, brightness, contrast);
    });
}

bool auto_brighten_picture_file(const wxString& path, std::string* error)
{
    return change_file(path, error, [&](const wxImage& picture) -> std::optional<wxImage> {
        const int contrast = auto_brightness_contrast(picture);
        // Contrast 0 means no attempt reached white, so the file is left untouched and false comes
        // back with no error text.
        if (!contrast)
            return std::nullopt;
        return adjust_brightness(picture, 100, contrast);
    });
}

bool prepare_picture(const wxString& path, int index, int mode, const wxImage& watermark, const wxString& target,
                     std::string* error, std::string* refused)
{
    const auto refuse = [&](const std::string& problem) {
        set_error(error, "Cannot read " + utf8(path) + ": " + problem + ".");
        if (refused)
            *refused = problem;
        return false;
    };
    // Read only whole, as an edit reads (a file cut short after it was
    // added never goes up with its missing part grey), in a single pass
    // from top to bottom where the turn allows; the pixels are checked as
    // the copy is saved, not decoded once more beforehand.
    platform::picture_reading how = edit_reading();
    // A single pass from top to bottom, with the pixels checked as the copy is written.
    how.sequential = true;
    how.whole_as_read = true;
    std::string unread;
    // The engine gives the size it read and gets the auto-crop rectangle for it; only the first
    // picture gets the watermark.
    if (platform::pictures_engine().write_copy(
            utf8(path), how, [&](wxSize size) { return auto_crop_rect(mode, index, size); },
            index == 0 ? watermark : wxImage(), utf8(target), error, &unread))
        return true;
    // `refused` is filled only for a read failure; any other failure returns false with the
    // engine's own error.
    return unread.empty() ? false : refuse(unread);
}

bool picture_uploads_as_stored(const wxString& path)
{
    return platform::read_picture_header(utf8(path)).stored_upright();
}
