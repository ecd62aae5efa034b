// Picture operations: automatic crop, brightness and contrast, upright
// loading by EXIF orientation, watermark, thumbnails and previews, and edits
// saved over their files.
#include "pictures/pictureops.h"

#include "core/settings.h"
#include "picturefiles.h"
#include "platform/picturedecode.h"
#include "pictureengine/vipsimage.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <wx/imagbmp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace picture_files;

namespace {

struct picture_folder : ::testing::Test {
    testing_support::temp_home home;
    std::string folder = home.path() + "/photos";
    picture_folder() { fs::create_directories(folder); }
    std::string at(const std::string& name) const { return folder + "/" + name; }
    // Files in the folder besides the named ones (temporary leftovers).
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}

TEST(auto_crop, keeps_a_centred_square_by_mode_and_index)
{
    struct row {
        int mode, index;
        wxSize size;
        wxRect expected;
    };
    const std::vector<row> table = {
        {0, 0, {4000, 3000}, {0, 0, 4000, 3000}},
        {0, 1, {3000, 4000}, {0, 0, 3000, 4000}},
        {1, 0, {4000, 3000}, {500, 0, 3000, 3000}},
        {1, 5, {4000, 3000}, {500, 0, 3000, 3000}},
        {1, 0, {3000, 4000}, {0, 500, 3000, 3000}},
        {1, 3, {3000, 4000}, {0, 500, 3000, 3000}},
        {1, 0, {3000, 3000}, {0, 0, 3000, 3000}},
        {2, 0, {4000, 3000}, {500, 0, 3000, 3000}},
        {2, 1, {4000, 3000}, {0, 0, 4000, 3000}},
        {2, 0, {3000, 4000}, {0, 500, 3000, 3000}},
        {2, 1, {3000, 4000}, {0, 0, 3000, 4000}},
        {2, 0, {3000, 3000}, {0, 0, 3000, 3000}},
        {1, 0, {5, 2}, {1, 0, 2, 2}},   // (5 - 2) / 2 rounds down
        {7, 0, {4000, 3000}, {0, 0, 4000, 3000}},
    };
    for (const auto& r : table)
        EXPECT_EQ(auto_crop_rect(r.mode, r.index, r.size), r.expected)
            << "mode " << r.mode << " index " << r.index << " " << r.size.x << "x" << r.size.y;

    // The image follows the rectangle; the setting picks the mode.
    testing_support::temp_home home;
    const wxImage picture = quarters(40, 30);
    EXPECT_EQ(auto_crop(0, picture).GetSize(), wxSize(40, 30));
    write_registry_dword("Auto Crop", 2);
    EXPECT_EQ(auto_crop(0, picture).GetSize(), wxSize(30, 30));
    EXPECT_EQ(auto_crop(1, picture).GetSize(), wxSize(40, 30));
    const wxImage square = auto_crop(1, 0, picture);
    EXPECT_EQ(quarter_at(square, 0, 0), 0);
    EXPECT_EQ(quarter_at(square, 29, 29), 3);
}

TEST(adjust_brightness, scales_channels_then_changes_lightness)
{
    wxImage picture(4, 1, false);
    const unsigned char values[4] = {0, 100, 200, 255};
    for (int x = 0; x < 4; ++x)
        picture.SetRGB(x, 0, values[x], values[x], 255 - values[x]);

    const wxImage same = adjust_brightness(picture, 100, 100);
    ASSERT_EQ(same.GetSize(), picture.GetSize());
    EXPECT_EQ(0, std::memcmp(same.GetData(), picture.GetData(), 12));
    EXPECT_NE(same.GetData(), picture.GetData());

    const wxImage contrast = adjust_brightness(picture, 100, 200);
    EXPECT_EQ(contrast.GetRed(1, 0), 200);   // 100 -> 200
    EXPECT_EQ(contrast.GetRed(2, 0), 255);   // 200 -> 255
    EXPECT_EQ(contrast.GetBlue(3, 0), 0);

    const wxImage black = adjust_brightness(picture, 0, 100);
    const wxImage white = adjust_brightness(picture, 200, 100);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(black.GetRed(x, 0) + black.GetGreen(x, 0) + black.GetBlue(x, 0), 0);
        EXPECT_EQ(white.GetRed(x, 0) + white.GetGreen(x, 0) + white.GetBlue(x, 0), 3 * 255);
    }
    EXPECT_EQ(adjust_brightness(picture, 50, 100).GetRed(2, 0), 100);

    // Mask pixels stay, alpha and the mask colour are copied.
    wxImage masked = picture.Copy();
    masked.SetMaskColour(100, 100, 155);
    masked.SetAlpha();
    masked.SetAlpha(3, 0, 17);
    const wxImage adjusted = adjust_brightness(masked, 0, 150);
    EXPECT_EQ(adjusted.GetRed(1, 0), 100);
    EXPECT_EQ(adjusted.GetBlue(1, 0), 155);
    EXPECT_EQ(adjusted.GetRed(2, 0), 0);
    ASSERT_TRUE(adjusted.HasMask());
    EXPECT_EQ(adjusted.GetMaskBlue(), 155);
    ASSERT_TRUE(adjusted.HasAlpha());
    EXPECT_EQ(adjusted.GetAlpha(3, 0), 17);
}

TEST(auto_brightness, finds_the_first_contrast_that_makes_white_the_most_frequent_colour)
{
    // Mostly 250 grey: 250 x 1.02 reaches 255 at contrast 102.
    wxImage grey = plain(10, 10, 250, 250, 250);
    grey.SetRGB(wxRect(0, 0, 10, 3), 10, 20, 30);
    EXPECT_EQ(auto_brightness_contrast(grey), 102);

    // Mostly dark: white never leads.
    wxImage dark = plain(10, 10, 40, 40, 40);
    dark.SetRGB(wxRect(0, 0, 10, 2), 255, 255, 255);
    EXPECT_EQ(auto_brightness_contrast(dark), 0);

    // A tie goes to the colour met first: white first wins at once...
    wxImage white_first = plain(2, 1, 255, 255, 255);
    white_first.SetRGB(1, 0, 10, 10, 10);
    EXPECT_EQ(auto_brightness_contrast(white_first), 100);
    // ...and loses when it comes second.
    wxImage white_second = plain(2, 1, 10, 10, 10);
    white_second.SetRGB(1, 0, 255, 255, 255);
    EXPECT_EQ(auto_brightness_contrast(white_second), 0);
}

TEST_F(picture_folder, auto_brightness_saves_only_when_white_is_reached)
{
    wxImage grey = plain(10, 10, 250, 250, 250);
    write_png(at("grey.png"), grey);
    write_png(at("dark.png"), plain(10, 10, 40, 40, 40));
    const std::string dark_before = read(at("dark.png"));

    EXPECT_TRUE(auto_brighten_picture_file(wxString(at("grey.png"))));
    EXPECT_EQ(load_stored_picture(wxString(at("grey.png"))).GetRed(5, 5), 255);
    EXPECT_FALSE(auto_brighten_picture_file(wxString(at("dark.png"))));
    EXPECT_EQ(read(at("dark.png")), dark_before);
}

namespace {

// The picture a camera stores for an upright `picture` with this EXIF
// orientation (the inverse of what a viewer does with it), made with the
// toolkit's own turns, independently of the code under test.
wxImage stored_for(const wxImage& picture, int orientation)
{
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // Mirrored across a diagonal: `main` the top-left to bottom-right one.
    const auto diagonal = [&](bool main) {
        wxImage out(h, w, false);
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < h; ++x) {
                const int sx = main ? y : w - 1 - y, sy = main ? x : h - 1 - x;
                out.SetRGB(x, y, picture.GetRed(sx, sy), picture.GetGreen(sx, sy), picture.GetBlue(sx, sy));
            }
        return out;
    };
    switch (orientation) {
    case 2: return picture.Mirror(true);
    case 3: return picture.Rotate180();
    case 4: return picture.Mirror(false);
    case 5: return diagonal(true);
    case 6: return picture.Rotate90(false);
    case 7: return diagonal(false);
    case 8: return picture.Rotate90(true);
    default: return picture.Copy();
    }
}

// The quarters of `quarters()` at the four corners of a picture, as
// quarter_at reads them: upright, 0 1 2 3.
std::vector<int> corners(const wxImage& picture)
{
    const int w = picture.GetWidth(), h = picture.GetHeight();
    const int in_x = std::max(1, w / 8), in_y = std::max(1, h / 8);
    return {quarter_at(picture, in_x, in_y), quarter_at(picture, w - 1 - in_x, in_y),
            quarter_at(picture, in_x, h - 1 - in_y), quarter_at(picture, w - 1 - in_x, h - 1 - in_y)};
}

}

TEST_F(picture_folder, every_orientation_is_shown_thumbnailed_edited_and_prepared_upright)
{
    // Red, green, blue and white quarters: no two of the eight orientations
    // lay them out alike.
    const wxImage upright = quarters(64, 32);
    const std::vector<int> as_seen = {0, 1, 2, 3};
    for (int orientation = 0; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const std::string path = at("o" + std::to_string(orientation) + ".jpg");
        const wxImage stored = stored_for(upright, orientation);
        write(path, orientation ? jpeg_with_orientation(stored, orientation) : jpeg_bytes(stored));
        EXPECT_EQ(exif_orientation(wxString(path)), orientation);
        EXPECT_EQ(picture_uploads_as_stored(wxString(path)), orientation <= 1);

        // Shown: loaded whole, and for the dialogs on screen.
        const wxImage shown = load_picture(wxString(path));
        ASSERT_EQ(shown.GetSize(), wxSize(64, 32));
        EXPECT_EQ(corners(shown), as_seen);
        wxSize whole;
        const wxImage on_screen = load_picture_for_screen(wxString(path), wxSize(640, 480), &whole);
        EXPECT_EQ(whole, wxSize(64, 32));
        EXPECT_EQ(corners(on_screen), as_seen);
        // As stored: never turned.
        EXPECT_EQ(corners(load_stored_picture(wxString(path))), corners(stored));

        // Thumbnailed (fitted into 90 x 60: 90 x 45 at the top) and previewed.
        const wxImage thumbnail = make_photo_thumbnail(wxString(path), 1, 0);
        ASSERT_EQ(thumbnail.GetSize(), wxSize(90, 60));
        EXPECT_EQ(corners(thumbnail.GetSubImage(wxRect(0, 0, 90, 45))), as_seen);
        EXPECT_EQ(corners(make_photo_preview(wxString(path), 1, 0, wxImage(), wxSize(128, 128))), as_seen);

        // Prepared for the upload: upright, nothing left to turn it again.
        const std::string prepared = at("prepared" + std::to_string(orientation) + ".jpg");
        ASSERT_TRUE(prepare_picture(wxString(path), 1, 0, wxImage(), wxString(prepared)));
        EXPECT_EQ(exif_orientation(wxString(prepared)), 0);
        EXPECT_EQ(corners(load_stored_picture(wxString(prepared))), as_seen);

        // Edited: the upright picture changed and saved without its tag.
        ASSERT_TRUE(brighten_picture_file(wxString(path), 100, 100));
        EXPECT_EQ(exif_orientation(wxString(path)), 0);
        const wxImage edited = load_stored_picture(wxString(path));
        EXPECT_EQ(edited.GetSize(), wxSize(64, 32));
        EXPECT_EQ(corners(edited), as_seen);
    }
    // Turned by the seller after the tag: a quarter clockwise from upright.
    const std::string five = at("turned.jpg");
    write(five, jpeg_with_orientation(stored_for(upright, 5), 5));
    ASSERT_TRUE(rotate_picture_file(wxString(five), true));
    EXPECT_EQ(corners(load_picture(wxString(five))), (std::vector<int>{2, 0, 3, 1}));

    const std::string broken = at("broken.jpg");
    write(broken, jpeg_with_broken_exif(upright));
    EXPECT_EQ(exif_orientation(wxString(broken)), 0);
    EXPECT_EQ(corners(load_picture(wxString(broken))), as_seen);
    EXPECT_FALSE(load_picture(wxString(at("missing.jpg"))).IsOk());
    write(at("garbage.jpg"), "not a picture at all");
    EXPECT_FALSE(load_picture(wxString(at("garbage.jpg"))).IsOk());
}

TEST(apply_watermark, blends_over_the_bottom_right_corner_and_clips_at_the_top_left)
{
    const wxImage picture = plain(10, 8, 0, 0, 200);
    wxImage mark = plain(4, 3, 255, 0, 0);
    mark.SetAlpha();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            mark.SetAlpha(x, y, 255);
    mark.SetAlpha(0, 0, 0);     // transparent corner
    mark.SetAlpha(1, 0, 128);   // half
    mark.SetMaskColour(255, 0, 0);   // the mask is not used

    const wxImage marked = apply_watermark(picture, mark);
    ASSERT_EQ(marked.GetSize(), wxSize(10, 8));
    EXPECT_FALSE(marked.HasAlpha());
    // Outside the watermark: untouched.
    EXPECT_EQ(marked.GetBlue(5, 4), 200);
    EXPECT_EQ(marked.GetRed(5, 4), 0);
    // Opaque part: the watermark.
    EXPECT_EQ(marked.GetRed(9, 7), 255);
    EXPECT_EQ(marked.GetBlue(9, 7), 0);
    // Transparent pixel at (6, 5): the picture shows.
    EXPECT_EQ(marked.GetRed(6, 5), 0);
    EXPECT_EQ(marked.GetBlue(6, 5), 200);
    // Half: between.
    EXPECT_NEAR(marked.GetRed(7, 5), 128, 1);
    EXPECT_NEAR(marked.GetBlue(7, 5), 100, 1);

    // Larger than the picture: its bottom-right part covers the picture.
    wxImage big = plain(20, 20, 0, 255, 0);
    big.SetRGB(wxRect(0, 0, 20, 10), 255, 0, 0);
    const wxImage covered = apply_watermark(plain(6, 6, 0, 0, 0), big);
    EXPECT_EQ(covered.GetSize(), wxSize(6, 6));
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(covered.GetGreen(3, y), 255) << y;
}

TEST(fit_inside, keeps_proportions_with_integer_arithmetic)
{
    const wxSize box(90, 60);
    EXPECT_EQ(fit_inside({600, 900}, box), wxSize(40, 60));
    EXPECT_EQ(fit_inside({4000, 3000}, box), wxSize(80, 60));
    EXPECT_EQ(fit_inside({3000, 2000}, box), wxSize(90, 60));
    EXPECT_EQ(fit_inside({1000, 100}, box), wxSize(90, 9));
    EXPECT_EQ(fit_inside({1, 1000}, box), wxSize(1, 60));   // never narrower than a pixel
    EXPECT_EQ(fit_inside({0, 10}, box), wxSize(0, 0));
    EXPECT_EQ(fit_inside({100, 100}, {0, 50}), wxSize(0, 0));
}

TEST_F(picture_folder, thumbnails_fit_90_by_60_padded_with_white)
{
    struct row {
        std::string name;
        wxSize size;
        int mode, index;
        wxSize content;
    };
    const std::vector<row> table = {
        {"portrait.png", {600, 900}, 0, 0, {40, 60}},
        {"camera.png", {4000, 3000}, 0, 0, {80, 60}},
        {"needle.png", {1, 1000}, 0, 0, {1, 60}},
        {"camera-square.png", {4000, 3000}, 1, 0, {60, 60}},
        {"camera-second.png", {4000, 3000}, 2, 1, {80, 60}},
    };
    for (const auto& r : table) {
        write_png(at(r.name), plain(r.size.x, r.size.y, 200, 30, 30));
        const wxImage thumbnail = make_photo_thumbnail(wxString(at(r.name)), r.index, r.mode);
        ASSERT_EQ(thumbnail.GetSize(), wxSize(90, 60)) << r.name;
        EXPECT_EQ(thumbnail.GetRed(r.content.x - 1, r.content.y - 1), 200) << r.name;
        EXPECT_EQ(thumbnail.GetGreen(r.content.x - 1, r.content.y - 1), 30) << r.name;
        if (r.content.x < 90) {
            EXPECT_EQ(thumbnail.GetGreen(r.content.x, 0), 255) << r.name;
        }
    }
    write(at("unreadable.jpg"), "\xff\xd8 broken");
    const wxImage blank = make_photo_thumbnail(wxString(at("unreadable.jpg")), 0, 0);
    ASSERT_EQ(blank.GetSize(), wxSize(90, 60));
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 90; x += 7)
            ASSERT_EQ(blank.GetRed(x, y) + blank.GetGreen(x, y) + blank.GetBlue(x, y), 3 * 255);

    // A sideways JPEG shows upright in its thumbnail.
    write(at("six.jpg"), jpeg_with_orientation(quarters(300, 200), 6));
    const wxImage turned = make_photo_thumbnail(wxString(at("six.jpg")), 0, 0);
    EXPECT_EQ(quarter_at(turned, 2, 2), 2);      // blue (bottom left) now top left
    EXPECT_EQ(turned.GetGreen(41, 30), 255);     // 40 x 60, then white
    EXPECT_EQ(turned.GetRed(41, 30), 255);
}

TEST_F(picture_folder, the_preview_of_the_first_picture_carries_the_scaled_watermark)
{
    write_png(at("a.png"), plain(400, 200, 0, 0, 0));
    const wxImage mark = plain(100, 50, 255, 255, 0);
    const wxImage first = make_photo_preview(wxString(at("a.png")), 0, 0, mark, {200, 200});
    ASSERT_EQ(first.GetSize(), wxSize(200, 100));
    EXPECT_EQ(first.GetRed(199, 99), 255);      // watermark, 50 x 25 at half scale
    EXPECT_EQ(first.GetRed(151, 76), 255);
    EXPECT_EQ(first.GetRed(148, 73), 0);
    const wxImage second = make_photo_preview(wxString(at("a.png")), 1, 0, mark, {200, 200});
    EXPECT_EQ(second.GetRed(199, 99), 0);
    EXPECT_FALSE(make_photo_preview(wxString(at("missing.png")), 0, 0, mark, {200, 200}).IsOk());
}

TEST_F(picture_folder, edits_save_over_the_file_in_its_format_without_the_orientation)
{
    const std::string path = at("six.jpg");
    write(path, jpeg_with_orientation(quarters(64, 32), 6));
    ASSERT_TRUE(rotate_picture_file(wxString(path), true));
    // The upright picture (32 x 64, blue at its top left) turned once more;
    // no orientation rides along.
    EXPECT_EQ(exif_orientation(wxString(path)), 0);
    const wxImage rotated = load_picture(wxString(path));
    EXPECT_EQ(rotated.GetSize(), wxSize(64, 32));
    EXPECT_EQ(quarter_at(rotated, 2, 2), 3);
    EXPECT_EQ(quarter_at(rotated, 61, 2), 2);
    EXPECT_EQ(read(path).substr(0, 2), "\xff\xd8");

    const std::string png = at("p.png");
    write_png(png, quarters(40, 20));
    ASSERT_TRUE(rotate_picture_file(wxString(png), false));
    const wxImage left = load_stored_picture(wxString(png));
    EXPECT_EQ(left.GetSize(), wxSize(20, 40));
    EXPECT_EQ(quarter_at(left, 2, 2), 1);        // green (top right) to the top left
    EXPECT_EQ(read(png).substr(1, 3), "PNG");

    ASSERT_TRUE(crop_picture_file(wxString(png), wxRect(0, 20, 10, 20)));
    const wxImage cropped = load_stored_picture(wxString(png));
    EXPECT_EQ(cropped.GetSize(), wxSize(10, 20));
    EXPECT_EQ(quarter_at(cropped, 5, 10), 0);   // red, now bottom left

    ASSERT_TRUE(brighten_picture_file(wxString(png), 0, 100));
    EXPECT_EQ(load_stored_picture(wxString(png)).GetRed(5, 5), 0);

    // Formats vips leaves to the toolkit (BMP) are read and written by it.
    wxImage::AddHandler(new wxBMPHandler);
    const std::string bmp = at("b.bmp");
    ASSERT_TRUE(quarters(40, 20).SaveFile(wxString(bmp), wxBITMAP_TYPE_BMP));
    EXPECT_EQ(load_picture(wxString(bmp)).GetSize(), wxSize(40, 20));
    std::string error;
    ASSERT_TRUE(rotate_picture_file(wxString(bmp), true, &error)) << error;
    EXPECT_EQ(read(bmp).substr(0, 2), "BM");
    const wxImage turned = load_stored_picture(wxString(bmp));
    EXPECT_EQ(turned.GetSize(), wxSize(20, 40));
    EXPECT_EQ(quarter_at(turned, 2, 2), 2);
    EXPECT_EQ(files(), (std::vector<std::string>{"b.bmp", "p.png", "six.jpg"}));
}

TEST_F(picture_folder, a_failed_save_leaves_the_original_whole)
{
    const std::string png = at("p.png");
    write_png(png, quarters(40, 20));
    const std::string before = read(png);
    std::string error;
    EXPECT_FALSE(crop_picture_file(wxString(png), wxRect(100, 100, 5, 5), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read(png), before);

    // A file whose extension names no format anyone writes.
    const std::string odd = at("p.unknownformat");
    fs::copy_file(png, odd);
    EXPECT_FALSE(rotate_picture_file(wxString(odd), true, &error));
    EXPECT_EQ(read(odd), before);
    EXPECT_FALSE(save_picture(wxImage(), wxString(png)));
    EXPECT_EQ(read(png), before);
    EXPECT_EQ(files(), (std::vector<std::string>{"p.png", "p.unknownformat"}));
}

TEST_F(picture_folder, prepare_makes_the_upload_picture)
{
    const std::string path = at("six.jpg");
    write(path, jpeg_with_orientation(quarters(400, 200), 6));
    const wxImage mark = plain(20, 10, 255, 255, 0);
    ASSERT_TRUE(prepare_picture(wxString(path), 0, 1, mark, wxString(at("out.jpg"))));
    const wxImage out = load_picture(wxString(at("out.jpg")));
    ASSERT_EQ(out.GetSize(), wxSize(200, 200));   // 200 x 400 upright, square of 200
    EXPECT_EQ(quarter_at(out, 5, 5), 2);
    EXPECT_GT(out.GetRed(195, 195), 200);
    EXPECT_GT(out.GetGreen(195, 195), 200);
    EXPECT_LT(out.GetBlue(195, 195), 60);
    // Later pictures get no watermark; mode 2 leaves them whole.
    ASSERT_TRUE(prepare_picture(wxString(path), 1, 2, mark, wxString(at("out2.png"))));
    const wxImage second = load_stored_picture(wxString(at("out2.png")));
    EXPECT_EQ(second.GetSize(), wxSize(200, 400));
    EXPECT_EQ(quarter_at(second, 195, 395), 1);
    EXPECT_FALSE(prepare_picture(wxString(at("missing.jpg")), 0, 1, mark, wxString(at("out3.jpg"))));
}

namespace {

// The first value of a JPEG file's first quantization table (the DC step of
// the luminance table): 16 at quality 50, 8 at 75, 3 at 90 to 92 (libjpeg's
// scaling); 0 when there is none.
int first_quantization_step(const std::string& jpeg)
{
    const size_t at = jpeg.find("\xff\xdb");
    if (at == std::string::npos || at + 5 >= jpeg.size())
        return 0;
    return static_cast<unsigned char>(jpeg[at + 5]);
}

}

TEST_F(picture_folder, a_photo_held_upright_by_its_orientation_is_edited_as_the_seller_sees_it)
{
    // Stored 64 x 32 with orientation 6: the seller sees 32 x 64, blue at
    // the top left and red at the top right.
    struct { const char* what; std::function<bool(const wxString&)> edit; wxSize size; int top_left, top_right; } table[] = {
        {"crop of the top half", [](const wxString& p) { return crop_picture_file(p, wxRect(0, 0, 32, 32)); },
         {32, 32}, 2, 0},
        {"brightness", [](const wxString& p) { return brighten_picture_file(p, 100, 100); }, {32, 64}, 2, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const std::string path = at("upright.jpg");
        write(path, jpeg_with_orientation(quarters(64, 32), 6));
        ASSERT_TRUE(row.edit(wxString(path)));
        EXPECT_EQ(exif_orientation(wxString(path)), 0);
        const wxImage stored = load_stored_picture(wxString(path));
        ASSERT_EQ(stored.GetSize(), row.size);
        EXPECT_EQ(quarter_at(stored, 2, 2), row.top_left);
        EXPECT_EQ(quarter_at(stored, row.size.x - 3, 2), row.top_right);
    }
}

TEST_F(picture_folder, pictures_are_saved_at_a_quality_ebay_takes_and_a_whole_crop_saves_nothing)
{
    const std::string path = at("photo.jpg");
    write(path, jpeg_with_orientation(quarters(400, 300), 6));
    const std::string before = read(path);
    ASSERT_TRUE(crop_picture_file(wxString(path), wxRect(0, 0, 300, 400)));
    ASSERT_TRUE(crop_picture_file(wxString(path), wxRect(-5, -5, 1000, 1000)));
    EXPECT_EQ(read(path), before) << "nothing cut away, nothing saved";

    ASSERT_TRUE(brighten_picture_file(wxString(path), 120, 100));
    const int edited = first_quantization_step(read(path));
    EXPECT_GT(edited, 0);
    EXPECT_LE(edited, 3) << "saved at quality 90 or more";

    ASSERT_TRUE(prepare_picture(wxString(path), 0, 0, wxImage(), wxString(at("upload.jpg"))));
    const int prepared = first_quantization_step(read(at("upload.jpg")));
    EXPECT_GT(prepared, 0);
    EXPECT_LE(prepared, 3);
}

TEST_F(picture_folder, added_pictures_are_decoded_whole_and_refused_when_too_large_or_broken)
{
    const std::string whole = jpeg_bytes(quarters(600, 400));
    write(at("good.jpg"), whole);
    write(at("cut.jpg"), whole.substr(0, whole.size() / 2));
    write(at("end cut.jpg"), whole.substr(0, whole.size() - 40));
    // A BMP header announcing 60000 x 60000 pixels (nothing behind it).
    std::string bmp("BM", 2);
    bmp += std::string(12, '\0');
    const auto le32 = [](std::uint32_t v) {
        return std::string{char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24)};
    };
    bmp += le32(40) + le32(60000) + le32(60000) + std::string("\x01\0\x18\0", 4);
    write(at("huge.bmp"), bmp);
    struct { const char* name; const char* problem; } table[] = {
        {"good.jpg", ""},
        {"cut.jpg", "it is damaged or incomplete (cut short)"},
        {"end cut.jpg", "it is damaged or incomplete (cut short)"},
        {"huge.bmp", "it has more than 100 megapixels"},
        {"missing.jpg", "it cannot be read as a picture"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const added_picture added = check_added_picture(wxString(at(row.name)), 0, 0);
        EXPECT_EQ(added.problem, row.problem);
        EXPECT_EQ(added.thumbnail.IsOk(), !*row.problem);
    }
    EXPECT_EQ(check_added_picture(wxString(at("good.jpg")), 0, 0).thumbnail.GetSize(), wxSize(90, 60));
}

// An edit reads its picture with the check of a picture being added: a file
// cut short, which the check refuses, is never saved back with its missing
// part grey, nor prepared for the upload so.
TEST_F(picture_folder, edits_refuse_a_picture_the_added_check_refuses_and_leave_its_file)
{
    const std::string whole = jpeg_bytes(quarters(600, 400));
    const std::string cut = whole.substr(0, whole.size() * 6 / 10);
    const std::string path = at("cut.jpg");
    std::string error;
    const std::vector<std::pair<const char*, std::function<bool()>>> edits = {
        {"rotate", [&] { return rotate_picture_file(wxString(path), true, &error); }},
        {"crop", [&] { return crop_picture_file(wxString(path), wxRect(0, 0, 100, 100), &error); }},
        {"brighten", [&] { return brighten_picture_file(wxString(path), 150, 100, &error); }},
        {"auto brighten", [&] { return auto_brighten_picture_file(wxString(path), &error); }},
        // The upload's copy is no edit of the file, but it is read the same way.
        {"prepare for upload",
         [&] { return prepare_picture(wxString(path), 0, 0, wxImage(), wxString(at("upload.jpg")), &error); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        write(path, cut);
        ASSERT_EQ(check_added_picture(wxString(path), 0, 0).problem, "it is damaged or incomplete (cut short)");
        error.clear();
        EXPECT_FALSE(edit());
        EXPECT_NE(error.find("it is damaged or incomplete (cut short)"), std::string::npos) << error;
        EXPECT_EQ(read(path), cut) << "the file is as it was";
        EXPECT_EQ(files(), std::vector<std::string>{"cut.jpg"}) << "no temporary file left";
    }
}

// A picture goes up as stored, or as a copy prepared from it, only when its
// file ends where its own structure says it does. A camera's EXIF block
// holds a small picture with a scan and an end of its own, which never
// stands for the end of the picture itself; data a camera appends after the
// end is no cut.
TEST_F(picture_folder, a_picture_goes_up_only_when_its_file_ends_where_it_says)
{
    const std::string whole = jpeg_bytes(quarters(600, 400));
    const std::string with_thumbnail = detail::with_app1(whole, detail::exif_payload(1) + jpeg_bytes(quarters(40, 30)));
    const std::string png = png_bytes(quarters(60, 40));
    // Fill bytes before the scan's marker, which decoders pass over: four
    // megabytes of them are read once, not once a byte.
    const size_t scan = whole.find("\xff\xda");
    const std::string with_fill_bytes = whole.substr(0, scan) + std::string(4 << 20, '\xff') + whole.substr(scan);
    const char* damaged = "it is damaged or incomplete (cut short)";
    struct row {
        const char* what;
        std::string bytes;
        const char* problem;
    };
    const std::vector<row> table = {
        {"whole", whole, ""},
        {"cut at 60 %", whole.substr(0, whole.size() * 6 / 10), damaged},
        {"without its end marker", whole.substr(0, whole.size() - 2), damaged},
        {"with data appended after its end", whole + std::string(3000, 'Z'), ""},
        {"with a thumbnail, whole", with_thumbnail, ""},
        {"with a thumbnail, cut at 60 %", with_thumbnail.substr(0, with_thumbnail.size() * 6 / 10), damaged},
        {"with a thumbnail, without its end marker", with_thumbnail.substr(0, with_thumbnail.size() - 2), damaged},
        {"PNG, whole", png, ""},
        {"PNG, cut", png.substr(0, png.size() - 20), damaged},
        {"with fill bytes before its scan, whole", with_fill_bytes, ""},
        {"with fill bytes before its scan, without its end marker",
         with_fill_bytes.substr(0, with_fill_bytes.size() - 2), damaged},
    };
    for (const auto& r : table) {
        SCOPED_TRACE(r.what);
        write(at("picture"), r.bytes);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(stored_picture_problem(wxString(at("picture"))), r.problem) << "sent as stored";
        // Linear in the file: well within a second even under the sanitizers.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3)) << "sent as stored";
        std::string refused;
        EXPECT_EQ(prepare_picture(wxString(at("picture")), 0, 0, wxImage(), wxString(at("upload.jpg")), nullptr,
                                  &refused),
                  !*r.problem);
        EXPECT_EQ(refused, r.problem) << "prepared";
        fs::remove(at("upload.jpg"));
    }
}

// A picture read to fit a box (a label's picture) is shrunk while it is
// read, upright, its proportions kept; a smaller one comes as it is.
TEST_F(picture_folder, a_picture_read_to_fit_a_box_is_shrunk_upright_and_never_enlarged)
{
    const wxImage camera = quarters(3000, 2000);
    write(at("wide.jpg"), jpeg_bytes(camera));
    write(at("sideways.jpg"), jpeg_with_orientation(camera, 6));
    write(at("small.jpg"), jpeg_bytes(quarters(300, 200)));
    write(at("thin.png"), png_bytes(plain(2, 3000, 255, 0, 0)));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
    ASSERT_TRUE(camera.SaveFile(wxString(at("wide.bmp")), wxBITMAP_TYPE_BMP));
    // The quarter at the top left of the upright picture: red, but blue
    // for the picture turned a quarter clockwise.
    struct { const char* name; wxSize read; int top_left; } table[] = {
        {"wide.jpg", {1200, 800}, 0},
        {"sideways.jpg", {800, 1200}, 2},
        {"small.jpg", {300, 200}, 0},
        {"thin.png", {1, 1200}, 0},
        {"wide.bmp", {1200, 800}, 0},   // a format only the toolkit reads
    };
    platform::picture_reading how;
    how.fit = wxSize(1200, 1200);
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const wxImage read = platform::decode_picture(at(row.name), how);
        ASSERT_TRUE(read.IsOk());
        EXPECT_EQ(read.GetSize(), row.read);
        EXPECT_EQ(quarter_at(read, 0, 0), row.top_left);
    }
}

TEST_F(picture_folder, no_decode_passes_the_size_check)
{
    // Real pictures over 100 megapixels: each would decode (and an edit
    // rewrite its file) were the header not checked first.
    const std::string png = at("huge.png");
    write_large_black_png(png, 10'001, 10'001);
    const std::string before = read(png);
    const wxString path(png);
    std::string error;
    const std::vector<std::pair<const char*, std::function<bool()>>> edits = {
        {"rotate", [&] { return rotate_picture_file(path, true, &error); }},
        {"crop", [&] { return crop_picture_file(path, wxRect(0, 0, 100, 100), &error); }},
        {"brighten", [&] { return brighten_picture_file(path, 150, 100, &error); }},
        {"auto brighten", [&] { return auto_brighten_picture_file(path, &error); }},
        {"prepare", [&] { return prepare_picture(path, 0, 1, wxImage(), wxString(at("up.jpg")), &error); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        error.clear();
        EXPECT_FALSE(edit());
        EXPECT_NE(error.find("it has more than 100 megapixels"), std::string::npos) << error;
    }
    EXPECT_EQ(read(png), before);
    EXPECT_FALSE(fs::exists(at("up.jpg")));
    EXPECT_FALSE(load_picture(path).IsOk());
    EXPECT_FALSE(load_stored_picture(path).IsOk());
    EXPECT_FALSE(load_picture_for_screen(path, wxSize(640, 480), nullptr).IsOk());
    EXPECT_FALSE(make_photo_preview(path, 0, 0, wxImage(), wxSize(200, 200)).IsOk());
    EXPECT_EQ(check_added_picture(path, 0, 0).problem, "it has more than 100 megapixels");
}

namespace {

// A wide-gamut profile as phones tag their pictures: Display P3's
// primaries and white, with a plain 2.2 curve.
std::string p3_profile()
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// The sRGB colour a viewer shows for this colour of the profile.
std::array<int, 3> shown_in_srgb(const std::string& profile_bytes, std::array<unsigned char, 3> colour)
{
    cmsHPROFILE from = cmsOpenProfileFromMem(profile_bytes.data(), cmsUInt32Number(profile_bytes.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    std::array<unsigned char, 3> out{};
    cmsDoTransform(transform, colour.data(), out.data(), 1);
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    return {out[0], out[1], out[2]};
}

}

TEST_F(picture_folder, a_picture_with_a_colour_profile_keeps_its_colours_through_edits_and_the_upload)
{
    const std::string profile = p3_profile();
    const std::array<unsigned char, 3> colour{180, 90, 60};
    const std::array<int, 3> seen = shown_in_srgb(profile, colour);
    ASSERT_GT(std::abs(seen[0] - colour[0]) + std::abs(seen[1] - colour[1]) + std::abs(seen[2] - colour[2]), 20)
        << "the profile must matter for the test to tell";

    vips::VImage tagged = pictureengine::to_vips_image(plain(32, 32, colour[0], colour[1], colour[2]), false).copy();
    void* data = g_malloc(profile.size());
    std::memcpy(data, profile.data(), profile.size());
    tagged.set(VIPS_META_ICC_NAME, reinterpret_cast<VipsCallbackFn>(reinterpret_cast<void (*)()>(g_free)), data, profile.size());
    const std::string path = at("phone.jpg");
    tagged.write_to_file(path.c_str(), vips::VImage::option()->set("Q", 98));

    const auto near = [&](const wxImage& picture) {
        const int x = picture.GetWidth() / 2, y = picture.GetHeight() / 2;
        const int got[3] = {picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)};
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[c] - seen[c]) > 4)
                return ::testing::AssertionFailure() << "channel " << c << ": " << got[c] << " for " << seen[c];
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(near(load_picture(wxString(path))));
    EXPECT_TRUE(near(make_photo_thumbnail(wxString(path), 0, 0)));
    ASSERT_TRUE(prepare_picture(wxString(path), 0, 1, wxImage(), wxString(at("up.jpg"))));
    EXPECT_TRUE(near(load_stored_picture(wxString(at("up.jpg")))));
    // Held sideways: its copy is turned from the picture decoded whole first.
    vips::VImage sideways = tagged.copy();
    sideways.set(VIPS_META_ORIENTATION, 6);
    const std::string turned = at("phone-sideways.jpg");
    sideways.write_to_file(turned.c_str(), vips::VImage::option()->set("Q", 98));
    ASSERT_TRUE(prepare_picture(wxString(turned), 1, 0, wxImage(), wxString(at("turned-up.jpg"))));
    EXPECT_TRUE(near(load_stored_picture(wxString(at("turned-up.jpg")))));
    ASSERT_TRUE(rotate_picture_file(wxString(path), true));
    EXPECT_TRUE(near(load_stored_picture(wxString(path))));
    ASSERT_TRUE(brighten_picture_file(wxString(path), 100, 100));
    EXPECT_TRUE(near(load_stored_picture(wxString(path))));
}

// Bytes a server sent, taken as a picture only when they decode whole: a
// JPEG smaller than the eighth it is checked at is one too.
TEST(picture_bytes, are_a_picture_only_when_they_decode_whole)
{
    pictureengine::start_vips();
    const std::string jpeg = jpeg_bytes(quarters(40, 30));
    const struct {
        const char* what;
        std::string bytes;
        bool picture;
    } cases[] = {
        {"a JPEG", jpeg, true},
        {"a JPEG of 6 by 4", jpeg_bytes(quarters(6, 4)), true},
        {"a JPEG of one pixel", jpeg_bytes(plain(1, 1, 9, 9, 9)), true},
        {"a PNG", png_bytes(quarters(30, 20)), true},
        {"half a JPEG", jpeg.substr(0, jpeg.size() / 2), false},
        {"a web page", "<!DOCTYPE html><html><body>Sign in</body></html>", false},
        {"JPEG's marker before text", "\xff\xd8\xff\xe0 no picture", false},
        {"nothing", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::whole_picture_bytes_problem(c.bytes, platform::jpeg_picture | platform::png_picture).empty(),
                  c.picture)
            << c.what;
}
