// Tile picture files stay inside the images folder.
#include "app/tilepictures.h"

#include "platform/knownfolders.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(TilePictures, NamesFromMakesAndModelsStayInTheImagesFolder)
{
    testing_support::temp_home home;
    const std::string folder = platform::images_folder() + "/";
    const std::pair<const char*, const char*> cases[] = {
        {"Honda", "Honda.bmp"},
        {"CBR600RR/CBR600RR ABS", "CBR600RR_CBR600RR ABS.bmp"},
        {"..\\..\\x", "_._.._x.bmp"},
        {"../../etc/passwd", "_._.._etc_passwd.bmp"},
        {".hidden", "_hidden.bmp"},
        {"..", "_.bmp"},
        {"", "_.bmp"},
        {"Tires & Accessories", "Tires & Accessories.bmp"},
    };
    for (const auto& [name, file] : cases) {
        const std::string path = tile_picture_path(wxString::FromUTF8(name));
        EXPECT_EQ(path, folder + file) << name;
        EXPECT_EQ(std::filesystem::path(path).parent_path().string() + "/", folder) << name;
    }
}

TEST(TilePictures, CopyReplacesAndDeleteForgives)
{
    testing_support::temp_home home;
    const std::string source = home.path() + "/picked.png";
    testing_support::write_file(source, "first");
    EXPECT_TRUE(copy_tile_picture("Honda", wxString::FromUTF8(source)));
    EXPECT_EQ(testing_support::read_file(tile_picture_path("Honda")), "first");
    testing_support::write_file(source, "second");
    EXPECT_TRUE(copy_tile_picture("Honda", wxString::FromUTF8(source)));
    EXPECT_EQ(testing_support::read_file(tile_picture_path("Honda")), "second");
    EXPECT_FALSE(copy_tile_picture("Yamaha", wxString::FromUTF8(home.path() + "/missing.png")));

    delete_tile_picture("Honda");
    EXPECT_FALSE(std::filesystem::exists(tile_picture_path("Honda")));
    delete_tile_picture("Honda");   // already gone: no error
}
