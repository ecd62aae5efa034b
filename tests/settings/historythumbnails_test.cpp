#include "settings/historythumbnails.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>

namespace {

// A binary PNM: its byte size depends on its width and height alone.
std::string write_pnm(const std::string& path, int w, int h, unsigned char red, unsigned char blue)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNM))
        wxInitAllImageHandlers();
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), red, 0, blue);
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNM));
    return path;
}

void set_mtime(const std::string& path, const struct stat& from)
{
    struct timespec times[2] = {from.st_atim, from.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}

// A row picture is its file at 90 x 60, stretched; decoded once per file
// while the file stays as it was (path, modification time and size), again
// once it changed.
TEST(HistoryThumbnails, ScaledAndKeptUntilTheFileChanges)
{
    testing_support::temp_home home;
    const std::string path = write_pnm(home.path() + "/row.ppm", 600, 200, 255, 0);
    const wxImage first = history_thumbnail(path);
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(first.GetSize(), wxSize(90, 60));
    EXPECT_EQ(first.GetRed(45, 30), 255);

    // Another picture of the same byte size and time: the kept one is given.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    write_pnm(path, 600, 200, 0, 255);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size) << "the test needs pictures of one size";
    set_mtime(path, before);
    EXPECT_EQ(history_thumbnail(path).GetRed(45, 30), 255);

    // A newer file is decoded again.
    struct stat newer = before;
    newer.st_mtim.tv_sec += 10;
    set_mtime(path, newer);
    const wxImage changed = history_thumbnail(path);
    EXPECT_EQ(changed.GetRed(45, 30), 0);
    EXPECT_EQ(changed.GetBlue(45, 30), 255);

    EXPECT_FALSE(history_thumbnail(home.path() + "/gone.jpg").IsOk());
    std::filesystem::create_directories(home.path() + "/folder.jpg");
    EXPECT_FALSE(history_thumbnail(home.path() + "/folder.jpg").IsOk());
    const std::string text = home.path() + "/notes.png";
    FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_FALSE(history_thumbnail(text).IsOk());
}
