/*
 * Checks the picture files behind the part editor: the centre square cut, the 64 by 64 BMP made
 * from it, the drawing copy, a scratch folder of mode 0700, and installing or moving a picture
 * without losing the existing file. Test pictures are red outside a green centre square, so the
 * colour at the corners shows where a cut fell.
 */
#include "core/textutil.h"
#include "editors/partpicturefiles.h"
#include "support/tempsettings.h"

#include <wx/image.h>
#include <wx/init.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// Fills the whole image red, then its largest centred square green, and saves it as PNG at path.
std::string write_picture(const std::string& path, int w, int h)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 255, 0, 0);
    // The centre square is green, so a wrong cut shows red.
    const int side = std::min(w, h);
    image.SetRGB(wxRect((w - side) / 2, (h - side) / 2, side, side), 0, 255, 0);
    EXPECT_TRUE(image.SaveFile(from_utf8(path), wxBITMAP_TYPE_PNG));
    return path;
}

}

TEST(PartPictureFiles, CentreSquare)
{
    // Each row is width, height and the expected square; the side is the shorter edge and the
    // offset halves the rest, rounding down, so 5 by 2 starts at x 1.
    struct row {
        int w, h, x, y, side;
    } rows[] = {{4000, 3000, 500, 0, 3000}, {3000, 4000, 0, 500, 3000}, {64, 64, 0, 0, 64},
                {1, 1, 0, 0, 1},          {5, 2, 1, 0, 2},           {2, 5, 0, 1, 2}};
    for (const auto& r : rows) {
        const picture_square s = centre_square(r.w, r.h);
        EXPECT_EQ(s.x, r.x) << r.w << "x" << r.h;
        EXPECT_EQ(s.y, r.y) << r.w << "x" << r.h;
        EXPECT_EQ(s.side, r.side) << r.w << "x" << r.h;
    }
}

TEST(PartPictureFiles, SquarePictureIsA64By64Bmp)
{
    wxInitializer wx;   // the BMP handler comes with the library's start
    wxInitAllImageHandlers();
    testing_support::temp_home home;
    for (auto [w, h] : {std::pair{400, 300}, {300, 400}, {1, 1}, {64, 64}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::string source = write_picture(home.path() + "/source.png", w, h);
        const std::string target = home.path() + "/square.bmp";
        ASSERT_TRUE(make_square_picture(from_utf8(source), target));
        wxImage square;
        ASSERT_TRUE(square.LoadFile(from_utf8(target), wxBITMAP_TYPE_BMP));
        EXPECT_EQ(square.GetSize(), wxSize(64, 64));
        // Corner 0,0 must not be red and 63,63 must be green, so the square came from the centre.
        EXPECT_EQ(square.GetRed(0, 0), 0);
        EXPECT_EQ(square.GetGreen(63, 63), 255);
    }
    testing_support::write_file(home.path() + "/not.png", "not a picture");
    // A file that does not decode as a picture fails and leaves no target behind; a missing source
    // fails too.
    EXPECT_FALSE(make_square_picture(from_utf8(home.path() + "/not.png"), home.path() + "/x.bmp"));
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/x.bmp"));
    EXPECT_FALSE(make_square_picture(from_utf8(home.path() + "/missing.png"), home.path() + "/x.bmp"));

    // A camera's picture cut short (the rest of the file never came) makes
    // no square with its missing part grey: it is refused as a picture that
    // does not decode whole is everywhere.
    ASSERT_TRUE(wxImage(400, 300).SaveFile(from_utf8(home.path() + "/whole.jpg"), wxBITMAP_TYPE_JPEG));
    const std::string whole = testing_support::read_file(home.path() + "/whole.jpg");
    // Keeps the first 60 percent of the JPEG's bytes, so the file ends before its image data is
    // complete.
    testing_support::write_file(home.path() + "/cut.jpg", whole.substr(0, whole.size() * 6 / 10));
    EXPECT_FALSE(make_square_picture(from_utf8(home.path() + "/cut.jpg"), home.path() + "/x.bmp"));
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/x.bmp"));
}

// The copy "Draw..." hands to the picture editor: the stored picture as a
// BMP picture, a blank one when there is none; a stored picture cut short
// and a copy that cannot be written are told, and leave no copy.
TEST(PartPictureFiles, DrawingCopyIsTheStoredPictureOrSaysWhyNot)
{
    wxInitializer wx;
    wxInitAllImageHandlers();
    testing_support::temp_home home;
    const std::string stored = write_picture(home.path() + "/stored.png", 40, 40);
    const std::string bytes = testing_support::read_file(stored);
    // Half of the PNG's bytes make the cut-short picture whose problem starts with Failed to load.
    testing_support::write_file(home.path() + "/cut.png", bytes.substr(0, bytes.size() / 2));
    struct row {
        const char* what;
        std::string picture;
        std::string target;
        std::string problem_begins;   // empty: the copy is made
        wxSize size;
    } rows[] = {
        {"the stored picture", stored, home.path() + "/copy-1.bmp", "", wxSize(40, 40)},
        {"no stored picture", home.path() + "/missing.bmp", home.path() + "/copy-2.bmp", "", wxSize(64, 64)},
        {"cut short", home.path() + "/cut.png", home.path() + "/copy-3.bmp", "Failed to load " + home.path() + "/cut.png: ", {}},
        {"no folder for the copy", stored, home.path() + "/gone/copy.bmp",
         "The picture could not be copied for drawing to " + home.path() + "/gone/copy.bmp", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string problem = make_drawing_copy(from_utf8(r.picture), r.target);
        // A row passes when the problem starts with the expected beginning and is empty exactly
        // when none was expected; the target exists only without a problem, and when it loads, a
        // missing picture gives a 64 by 64 copy while the stored one keeps 40 by 40.
        EXPECT_TRUE(problem.starts_with(r.problem_begins)) << problem;
        EXPECT_EQ(problem.empty(), r.problem_begins.empty()) << problem;
        wxImage copy;
        EXPECT_EQ(std::filesystem::exists(r.target), problem.empty());
        if (problem.empty() && copy.LoadFile(from_utf8(r.target), wxBITMAP_TYPE_BMP)) {
            EXPECT_EQ(copy.GetSize(), r.size);
        }
    }
}

TEST(PartPictureFiles, ScratchFolderIsPrivateAndGoesAway)
{
    std::string folder;
    {
        // The folder lives as long as the object: it is made with mode 0700, each new_path call
        // gives a distinct name, and at destruction it goes away with the files written in it.
        picture_scratch scratch;
        folder = scratch.folder();
        ASSERT_FALSE(folder.empty());
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        const std::string a = scratch.new_path(".bmp");
        const std::string b = scratch.new_path(".bmp");
        EXPECT_NE(a, b);
        testing_support::write_file(a, "x");
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(PartPictureFiles, InstallAndMoveNeverLoseThePicture)
{
    testing_support::temp_home home;
    const std::string old_picture = home.path() + "/images/Cmirror.bmp";
    const std::string new_picture = home.path() + "/scratch/picture-1.bmp";
    testing_support::write_file(old_picture, "old");
    testing_support::write_file(new_picture, "new");

    // A target folder that is gone: the copy fails and the old file stays.
    EXPECT_FALSE(install_picture(new_picture, home.path() + "/gone/C.bmp"));
    EXPECT_FALSE(install_picture(home.path() + "/scratch/missing.bmp", old_picture));
    EXPECT_EQ(testing_support::read_file(old_picture), "old");

    // Installing copies over the target, so the new content is in place and the scratch file still
    // exists.
    EXPECT_TRUE(install_picture(new_picture, old_picture));
    EXPECT_EQ(testing_support::read_file(old_picture), "new");
    EXPECT_TRUE(std::filesystem::exists(new_picture));   // a copy: the scratch file goes with its folder

    const std::string renamed = home.path() + "/images/Cmirror left.bmp";
    // Moving a picture onto itself, from a missing file or into a missing folder returns false and
    // changes nothing; a good move leaves the content under the new name only.
    EXPECT_FALSE(move_picture(old_picture, old_picture));
    EXPECT_FALSE(move_picture(home.path() + "/images/missing.bmp", renamed));
    EXPECT_FALSE(std::filesystem::exists(renamed));
    EXPECT_FALSE(move_picture(old_picture, home.path() + "/gone/x.bmp"));
    EXPECT_EQ(testing_support::read_file(old_picture), "new");
    EXPECT_TRUE(move_picture(old_picture, renamed));
    EXPECT_EQ(testing_support::read_file(renamed), "new");
    EXPECT_FALSE(std::filesystem::exists(old_picture));
}
