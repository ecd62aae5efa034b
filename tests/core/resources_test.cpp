#include "core/resources.h"
#include "platform/resourcetable.h"

#include <gtest/gtest.h>

#include <string>

TEST(Resources, KnownAndUnknownIds)
{
    const std::string page = load_resource("HTML", 107);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(load_resource("html", 107), page);   // types match ignoring case

    EXPECT_TRUE(load_resource("HTML", 999).empty());
    EXPECT_TRUE(load_resource("PNG", 107).empty());   // right id, wrong type
    EXPECT_TRUE(load_resource("", 0).empty());
    EXPECT_FALSE(load_png_image(999).IsOk());
}

TEST(Resources, EveryPictureDecodes)
{
    int pictures = 0;
    for (const platform::resource_entry* e = platform::resource_table; e->type; ++e) {
        const std::string type = e->type;
        ASSERT_GT(e->end, e->begin) << type << ' ' << e->id;
        if (type == "PNG") {
            EXPECT_TRUE(load_png_image(e->id).IsOk()) << e->id;
            ++pictures;
        }
    }
    EXPECT_GE(pictures, 40);
    const std::string icon = load_resource("ICON", IDI_MAIN);
    ASSERT_GE(icon.size(), 8u);
    EXPECT_EQ(icon.compare(1, 3, "PNG"), 0);
}

TEST(Resources, PictureSizesCallersRelyOn)
{
    struct { int id; int w; int h; } sizes[] = {
        {105, 180, 120},   // research "more results" tile
        {106, 1000, 640}, {109, 1000, 640}, {110, 1000, 640}, {111, 1000, 640},
        {112, 1000, 640}, {115, 1000, 640}, {118, 1000, 640},
        {113, 64, 64},     // part picture placeholder
        {116, 93, 90},     // first-run Next button
        {132, 319, 240},   // no-picture placeholder
        {134, 21, 22},     // magnifier button
    };
    for (const auto& s : sizes) {
        const wxImage image = load_png_image(s.id);
        ASSERT_TRUE(image.IsOk()) << s.id;
        EXPECT_EQ(image.GetWidth(), s.w) << s.id;
        EXPECT_EQ(image.GetHeight(), s.h) << s.id;
    }
    // Tool buttons sit beside 24x24 stock art.
    for (int id : {140, 142, 143, 144, 147, 154}) {
        const wxImage image = load_png_image(id);
        EXPECT_EQ(image.GetWidth(), 24) << id;
        EXPECT_EQ(image.GetHeight(), 24) << id;
    }
    // Tile pictures wider than 99 pixels are drawn above the tile's label.
    for (int id : {119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 136, 137, 138, 139})
        EXPECT_GT(load_png_image(id).GetWidth(), 99) << id;
}

TEST(Resources, GalleryBannersFillTheClickGrid)
{
    // The template picker maps a click at (x, y) of the gallery picture to
    // column (x - 7) / 496 and row (y - 200) / 84: each cell's middle must
    // show a banner, and the gaps between them nothing.
    const wxImage gallery = load_png_image(111);
    ASSERT_TRUE(gallery.IsOk());
    ASSERT_TRUE(gallery.HasAlpha());
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 5; ++row) {
            const int x = 7 + col * 496, y = 200 + row * 84;
            EXPECT_EQ(gallery.GetAlpha(x + 248, y + 42), 255) << col << ',' << row;
            EXPECT_EQ(gallery.GetAlpha(x + 30, y + 12), 255) << col << ',' << row;
            EXPECT_EQ(gallery.GetAlpha(x + 465, y + 72), 255) << col << ',' << row;
            EXPECT_EQ(gallery.GetAlpha(x + 2, y + 42), 0) << col << ',' << row;    // left margin of the cell
            EXPECT_EQ(gallery.GetAlpha(x + 248, y + 1), 0) << col << ',' << row;   // top margin of the cell
        }
    }
    EXPECT_EQ(gallery.GetAlpha(500, 150), 0);   // above the grid
    EXPECT_EQ(gallery.GetAlpha(500, 630), 0);   // below it
}

TEST(Resources, PagesHoldWhatTheirServersExpect)
{
    const std::string picker = load_resource("HTML", 107);
    for (const char* layer : {"\"/gradient.png\"", "\"/world.png\"", "\"/template.png\"", "\"/logo.png\"",
                              "\"/templates.png\""})
        EXPECT_NE(picker.find(layer), std::string::npos) << layer;
    EXPECT_NE(picker.find("'?x=' + x + '&y=' + y"), std::string::npos);

    const std::string profile = load_resource("HTML", 114);
    for (const char* field : {"name=\"name\"", "name=\"number\"", "name=\"zip\"", "name=\"paypal\"",
                              "'Zip code is required'", "'PayPal is required'", "src=\"next.png\"",
                              "src=\"entry.png\"", "src=\"getstarted.png\""})
        EXPECT_NE(profile.find(field), std::string::npos) << field;

    const std::string capture = load_resource("HTML", 157);
    for (const char* part : {"<title>Partwright Capture</title>", "enctype=\"multipart/form-data\"",
                             "accept=\"image/*\"", "capture=\"environment\"", "id=\"upload\""})
        EXPECT_NE(capture.find(part), std::string::npos) << part;

    const std::string sound = load_resource("WAVE", 135);
    ASSERT_GT(sound.size(), 44u);
    EXPECT_EQ(sound.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(sound.compare(8, 4, "WAVE"), 0);
}
