// Tile picture files stay inside the images folder.
#include "app/tilepictures.h"

#include "platform/knownfolders.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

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

namespace {

// A JPEG picture of w by h with detail in every row (so that a file cut
// short misses pixels, not only its end marker).
std::string jpeg_picture(int w, int h)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxInitAllImageHandlers();
    wxImage picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.SetRGB(x, y, (unsigned char)(x * 7 + y), (unsigned char)(y * 5), (unsigned char)(x ^ y));
    wxMemoryOutputStream out;
    EXPECT_TRUE(picture.SaveFile(out, wxBITMAP_TYPE_JPEG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

}

TEST(TilePictures, CopyReplacesAndDeleteForgives)
{
    testing_support::temp_home home;
    const std::string source = home.path() + "/picked.jpg";
    const std::string first = jpeg_picture(40, 30), second = jpeg_picture(50, 20);
    testing_support::write_file(source, first);
    EXPECT_EQ(set_tile_picture_file("Honda", wxString::FromUTF8(source)), "");
    EXPECT_EQ(testing_support::read_file(tile_picture_path("Honda")), first);
    testing_support::write_file(source, second);
    EXPECT_EQ(set_tile_picture_file("Honda", wxString::FromUTF8(source)), "");
    EXPECT_EQ(testing_support::read_file(tile_picture_path("Honda")), second);

    delete_tile_picture("Honda");
    EXPECT_FALSE(std::filesystem::exists(tile_picture_path("Honda")));
    delete_tile_picture("Honda");   // already gone: no error
}

// A picture that cannot become the tile's says why and leaves the old one
// whole, and no temporary file behind: a file that is missing, no picture or
// cut short (checked as a picture added to a listing is), and a copy cut off
// (a file size limit below the picture's size, which holds for root too).
TEST(TilePictures, APictureNotTakenSaysWhyAndLeavesTheOldOne)
{
    testing_support::temp_home home;
    const std::string old_picture = jpeg_picture(40, 30), photo = jpeg_picture(600, 400);
    struct row {
        const char* what;
        std::string bytes;   // the chosen file's; none: it is missing
        bool size_limit = false;
    };
    const row rows[] = {
        {"a missing file", {}},
        {"no picture", "not a picture at all"},
        {"a picture cut short", photo.substr(0, photo.size() / 2)},
        {"a copy cut off", photo, true},
    };
    const std::string source = home.path() + "/chosen.jpg";
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        testing_support::write_file(source, old_picture);
        ASSERT_EQ(set_tile_picture_file("Honda", wxString::FromUTF8(source)), "");
        std::filesystem::remove(source);
        if (!r.bytes.empty())
            testing_support::write_file(source, r.bytes);
        std::string problem;
        if (r.size_limit) {
            struct rlimit old_limit {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
            const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = old_limit;
            small.rlim_cur = photo.size() / 2;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
            problem = set_tile_picture_file("Honda", wxString::FromUTF8(source));
            ::setrlimit(RLIMIT_FSIZE, &old_limit);
            std::signal(SIGXFSZ, old_signal);
        } else {
            problem = set_tile_picture_file("Honda", wxString::FromUTF8(source));
        }
        EXPECT_NE(problem, "");
        EXPECT_TRUE(testing_support::read_file(tile_picture_path("Honda")) == old_picture) << "the old picture changed";
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(platform::images_folder()))
            ++files;
        EXPECT_EQ(files, 1) << "a temporary file was left behind";
    }
}
