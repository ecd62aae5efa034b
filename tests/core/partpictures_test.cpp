/*
 * Checks how a part's picture file name is built inside the images folder, how older picture files
 * are renamed into that name, and how loading a picture falls back to a placeholder. Each test
 * runs under its own temporary home, so the folder is rebuilt from scratch. Names come from the
 * part's image address when it has one; otherwise they come from the builtin flag, title and
 * group. Failed loads are counted through the notice recorder, which expects one message per
 * failing file even when many threads load it.
 */
#include "core/part.h"
#include "core/partpictures.h"
#include "core/resources.h"
#include "core/textutil.h"
#include "platform/knownfolders.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string folder()
{
    return platform::images_folder();
}

std::string in_folder(const std::string& name)
{
    return folder() + "/" + name;
}

// Compares only the RGB bytes, three per pixel, so alpha is ignored. An image that is not Ok never
// matches.
bool same_pixels(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

}

// An image address keeps only its last '/' segment, so "/media/abc.bmp" gives "abc.bmp".
// Backslashes are not separators and become '_'. Without an address the name is 'M' for builtin or
// 'C' otherwise, then title, then group, with '/', '\\' and '*' replaced by '_'. An empty or ".."
// name becomes "_".
TEST(PartPictures, PicturePaths)
{
    testing_support::temp_home home;
    const struct {
        const char* image;
        const char* title;
        const char* group;
        bool builtin;
        const char* file;
    } rows[] = {
        {"/media/abc.bmp", "Fuel Tank", "Engine", true, "abc.bmp"},
        {"abc.bmp", "", "", false, "abc.bmp"},
        {"http://server/media/parts/p7.bmp", "", "", false, "p7.bmp"},
        {"/media/..", "", "", false, "_"},
        {"/media/", "", "", false, "_"},
        {"parts\\..\\..\\x.bmp", "", "", false, "parts_.._.._x.bmp"},
        {"", "Fuel Tank", "Engine", true, "MFuel TankEngine.bmp"},
        {"", "Fuel Tank", "Engine", false, "CFuel TankEngine.bmp"},
        {"", "Tank*2", "A*", false, "CTank_2A_.bmp"},
        {"", "../../etc/passwd", "", false, "C.._.._etc_passwd.bmp"},
        {"", "a/b", "c\\d", true, "Ma_bc_d.bmp"},
        {"", "", "", false, "C.bmp"},
    };
    for (const auto& r : rows) {
        part p;
        p.image = wxString::FromUTF8(r.image);
        p.title = wxString::FromUTF8(r.title);
        p.group = wxString::FromUTF8(r.group);
        p.builtin = r.builtin;
        EXPECT_EQ(to_utf8(p.image_file()), in_folder(r.file)) << r.image << " " << r.title;
    }
    // None of the calls above created the folder explicitly; working out a path is what makes it
    // exist.
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_EQ(to_utf8(image_path("x", true)), in_folder("x.bmp"));
    EXPECT_EQ(to_utf8(image_path("", false)), in_folder("_"));
    EXPECT_EQ(to_utf8(image_path("..", true)), in_folder("_.bmp"));
    EXPECT_EQ(folder(), home.path() + "/Pictures/Partwright Images");
}

// A file named by the title alone is first renamed to title plus group, then to the prefixed name.
// So "Fuel Tank.bmp" ends as "MFuel TankEngine.bmp", and neither earlier name remains.
TEST(PartPictures, OlderPictureFilesMoveIntoPlace)
{
    testing_support::temp_home home;
    part p;
    p.title = "Fuel Tank";
    p.group = "Engine";
    p.builtin = true;
    image_path("", false);   // makes the folder

    // Named by the title: moved twice.
    testing_support::write_file(in_folder("Fuel Tank.bmp"), "first");
    EXPECT_EQ(to_utf8(p.image_file()), in_folder("MFuel TankEngine.bmp"));
    EXPECT_EQ(testing_support::read_file(in_folder("MFuel TankEngine.bmp")), "first");
    EXPECT_FALSE(fs::exists(in_folder("Fuel Tank.bmp")));
    EXPECT_FALSE(fs::exists(in_folder("Fuel TankEngine.bmp")));

    // A picture in place is never replaced by an older one.
    testing_support::write_file(in_folder("Fuel Tank.bmp"), "older");
    // The prefixed file already exists, so the older "Fuel Tank.bmp" is left where it is rather
    // than overwriting it.
    p.image_file();
    EXPECT_EQ(testing_support::read_file(in_folder("MFuel TankEngine.bmp")), "first");
    EXPECT_TRUE(fs::exists(in_folder("Fuel Tank.bmp")));

    // Named by title and group: moved once.
    p.builtin = false;
    testing_support::write_file(in_folder("Fuel TankEngine.bmp"), "second");
    EXPECT_EQ(to_utf8(p.image_file()), in_folder("CFuel TankEngine.bmp"));
    EXPECT_EQ(testing_support::read_file(in_folder("CFuel TankEngine.bmp")), "second");
    // Nothing to move: the path names no file.
    p.title = "Other";
    EXPECT_FALSE(fs::exists(to_utf8(p.image_file())));
}

// Every failure here yields the 64x64 placeholder from resource 113 instead of an error.
TEST(PartPictures, LoadingNeverEndsTheProgram)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    const wxImage placeholder = load_png_image(113);

    const wxImage missing = load_part_image(from_utf8(in_folder("missing.bmp")));
    ASSERT_TRUE(missing.IsOk());
    EXPECT_EQ(missing.GetWidth(), 64);
    EXPECT_EQ(missing.GetHeight(), 64);

    const wxImage good = load_part_image(PARTWRIGHT_TEST_DATA_DIR "/standin/media/parts/fuel-tank.bmp");
    ASSERT_TRUE(good.IsOk());
    EXPECT_EQ(good.GetWidth(), 64);
    EXPECT_FALSE(same_pixels(good, placeholder));

    const struct {
        const char* name;
        std::string content;
    } broken[] = {
        {"png.bmp", load_resource("PNG", 113)},
        {"text.bmp", "not a picture"},
        {"empty.bmp", ""},
        {"cut.bmp", testing_support::read_file(PARTWRIGHT_TEST_DATA_DIR "/standin/media/parts/fuel-tank.bmp").substr(0, 60)},
    };
    // Covers a PNG stored under a .bmp name, plain text, an empty file and a bitmap cut to 60
    // bytes. Each must come back as the placeholder.
    for (const auto& b : broken) {
        testing_support::write_file(in_folder(b.name), b.content);
        EXPECT_TRUE(same_pixels(load_part_image(from_utf8(in_folder(b.name))), placeholder)) << b.name;
    }
    fs::create_directories(in_folder("folder.bmp"));
    EXPECT_TRUE(same_pixels(load_part_image(from_utf8(in_folder("folder.bmp"))), placeholder));

    // One message per picture, also when it is loaded again.
    load_part_image(from_utf8(in_folder("text.bmp")));
    const auto texts = notices.texts();
    // Five notices: the four broken files plus the folder. The missing file and the second load of
    // text.bmp add none.
    ASSERT_EQ(texts.size(), 5u);
    // Notices keep load order, so the PNG file comes first.
    EXPECT_EQ(texts[0], "Failed to load " + in_folder("png.bmp"));
}

// Four threads each load the broken file 20 times, so all 80 results must be the placeholder. Only
// one notice may appear for that file despite the concurrent loads. The headlight load interleaves
// a good picture between the failing ones.
TEST(PartPictures, WorkersLoadTheSamePictureAtOnce)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    testing_support::write_file(in_folder("shared.bmp"), "broken");
    std::vector<std::thread> workers;
    std::atomic<int> placeholders{0};
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int n = 0; n < 20; ++n) {
                if (load_part_image(from_utf8(in_folder("shared.bmp"))).GetWidth() == 64)
                    ++placeholders;
                load_part_image(PARTWRIGHT_TEST_DATA_DIR "/standin/media/parts/headlight.bmp");
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(placeholders, 80);
    EXPECT_EQ(notices.texts().size(), 1u);
}
