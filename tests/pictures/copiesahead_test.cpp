// The upload copies made ahead: which pictures need one, and that a copy is
// taken only while the files that shaped it are as they were.
#include "pictures/copiesahead.h"
#include "support/environment.h"

#include "picturefiles.h"
#include "pictures/pictureops.h"
#include "platform/picturedecode.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Deadlines only a fault reaches.
constexpr auto settle_limit = 60s;

// Each test leaves no copy behind, and lets copies be made again.
struct fresh_store {
    fresh_store() { copies_ahead::reset(); }
    ~fresh_store() { copies_ahead::reset(); }
};

struct pictures_folder {
    testing_support::temp_home home;
    fresh_store store;

    wxString write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = home.path() + "/" + name;
        picture_files::write(path, bytes);
        return wxString::FromUTF8(path);
    }
};

std::string upright(int w = 60, int h = 40)
{
    return picture_files::jpeg_bytes(picture_files::quarters(w, h));
}

std::string sideways(int w = 60, int h = 40)
{
    return picture_files::jpeg_with_orientation(picture_files::quarters(w, h), 6);
}

// Points TMPDIR elsewhere for as long as it lives.
struct temp_dir : testing_support::scoped_environment {
    temp_dir() : scoped_environment("TMPDIR") {}
    void point(const std::string& to) { set(to); }
};

std::string describe(const std::vector<copies_ahead::copy_shape>& shapes, const std::vector<wxString>& pictures)
{
    std::string out;
    for (const auto& s : shapes) {
        const auto at = std::find(pictures.begin(), pictures.end(), s.picture);
        out += (out.empty() ? "" : " ") + std::to_string(at - pictures.begin()) + (s.square ? "s" : "") +
               (s.watermark.empty() ? "" : "m");
    }
    return out;
}

}

// Which pictures need a copy, as an upload decides it: the first under a
// watermark that can be read, every one under "every picture square", the
// first under "first picture square" (the others re-encoded plain), and a
// picture stored sideways in any case; the rest go as stored.
TEST(CopiesAhead, TheShapesNeededAreThoseTheUploadSends)
{
    pictures_folder f;
    const std::vector<wxString> pictures{f.write("a.jpg", upright()), f.write("b.jpg", sideways()),
                                         f.write("c.jpg", upright())};
    const wxString mark = f.write("mark.png", picture_files::png_bytes(picture_files::plain(10, 10, 0, 0, 0)));
    const wxString junk = f.write("junk.png", "not a picture");
    struct row {
        const char* what;
        int mode;
        wxString watermark;
        const char* shapes;   // index, s: square, m: watermarked
    };
    const std::vector<row> table{
        {"nothing set", 0, "", "1"},
        {"a watermark", 0, mark, "0m 1"},
        {"a watermark that cannot be read", 0, junk, "1"},
        {"a watermark's file missing", 0, f.write("x", "") + "gone", "1"},
        {"every picture square", 1, "", "0s 1s 2s"},
        {"the first square", 2, "", "0s 1 2"},
        {"the first square and a watermark", 2, mark, "0sm 1 2"},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(describe(copies_ahead::shapes_needed(pictures, r.mode, r.watermark), pictures), r.shapes);
    }
}

// A copy made ahead is the copy the upload would make, and is taken only
// while all that shaped it agrees: the picture's file, the watermark's file
// and the shape asked for.
TEST(CopiesAhead, ACopyIsTakenOnlyWhileWhatShapedItIsAsItWas)
{
    struct row {
        const char* what;
        // Changes something after the copies were made; the shape then asked
        // for (of the first picture).
        std::function<void(pictures_folder&, const wxString& picture, const wxString& mark)> change;
        std::function<copies_ahead::copy_shape(const wxString& picture, const wxString& mark)> asked;
        bool taken;
    };
    const auto as_made = [](const wxString& picture, const wxString& mark) {
        return copies_ahead::copy_shape{picture, false, mark};
    };
    const std::vector<row> table{
        {"nothing changed", {}, as_made, true},
        {"the picture turned since",
         [](pictures_folder&, const wxString& picture, const wxString&) { ASSERT_TRUE(rotate_picture_file(picture, true)); },
         as_made, false},
        {"the picture written again alike",
         [](pictures_folder& f, const wxString& picture, const wxString&) {
             const std::string bytes = picture_files::read(picture.utf8_string());
             std::filesystem::remove(picture.utf8_string());
             f.write(wxFileName(picture).GetFullName().utf8_string(), bytes);
         },
         as_made, false},
        {"the watermark written again",
         [](pictures_folder& f, const wxString&, const wxString& mark) {
             f.write(wxFileName(mark).GetFullName().utf8_string(),
                     picture_files::png_bytes(picture_files::plain(12, 12, 255, 255, 255)));
         },
         as_made, false},
        {"the picture removed",
         [](pictures_folder&, const wxString& picture, const wxString&) {
             std::filesystem::remove(picture.utf8_string());
         },
         as_made, false},
        {"a square asked for", {},
         [](const wxString& picture, const wxString& mark) { return copies_ahead::copy_shape{picture, true, mark}; },
         false},
        {"no watermark asked for", {},
         [](const wxString& picture, const wxString&) { return copies_ahead::copy_shape{picture, false, ""}; }, false},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.what);
        pictures_folder f;
        const wxString picture = f.write("p.jpg", sideways(90, 60));
        const wxString mark = f.write("mark.png", picture_files::png_bytes(picture_files::plain(10, 10, 0, 0, 0)));
        copies_ahead::make_for({picture}, 0, mark);
        ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));
        ASSERT_EQ(copies_ahead::count(), 1u);
        if (r.change)
            r.change(f, picture, mark);
        const auto got = copies_ahead::take(r.asked(picture, mark));
        EXPECT_EQ(got != nullptr, r.taken);
        if (!got)
            continue;
        // What the upload would have made itself.
        const std::string own = f.home.path() + "/own.jpg";
        ASSERT_TRUE(prepare_picture(picture, 0, 0, load_watermark_picture(mark), wxString::FromUTF8(own)));
        EXPECT_EQ(picture_files::read(got->path().utf8_string()), picture_files::read(own));
    }
}

// A picture changed after its copy was made gets a new one when the list
// asks again; the old copy's file goes.
TEST(CopiesAhead, AChangedPictureGetsANewCopyAndTheOldOneGoes)
{
    pictures_folder f;
    const wxString picture = f.write("p.jpg", sideways(90, 60));
    copies_ahead::make_for({picture}, 1, "");
    ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));
    wxString old_copy;
    {
        const auto first = copies_ahead::take({picture, true, ""});
        ASSERT_TRUE(first);
        old_copy = first->path();
    }
    picture_files::write(picture.utf8_string(), sideways(120, 60));
    copies_ahead::make_for({picture}, 1, "");
    ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));
    EXPECT_EQ(copies_ahead::count(), 1u);
    EXPECT_FALSE(wxFileName::FileExists(old_copy));
    const auto now = copies_ahead::take({picture, true, ""});
    ASSERT_TRUE(now);
    // Upright and cut square from the picture as it is now: 60 x 60.
    const wxImage made = platform::decode_picture(now->path().utf8_string(), {});
    EXPECT_EQ(made.GetSize(), wxSize(60, 60));
}

// At most `kept` copies stay; one an upload holds outlives the end of the
// store, and its file and the folder go when it is let go. Nothing is made
// after the end.
TEST(CopiesAhead, TheCopiesAreBoundedAndAHeldOneOutlivesTheEnd)
{
    pictures_folder f;
    std::vector<wxString> pictures;
    for (size_t i = 0; i < copies_ahead::kept + 4; ++i)
        pictures.push_back(f.write("p" + std::to_string(i) + ".jpg", sideways(16, 8)));
    copies_ahead::make_for(pictures, 0, "");
    ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));
    EXPECT_EQ(copies_ahead::count(), copies_ahead::kept);
    auto held = copies_ahead::take({pictures.back(), false, ""});
    ASSERT_TRUE(held);
    const wxString path = held->path();
    const wxString folder = wxFileName(path).GetPath();

    copies_ahead::finish();
    EXPECT_EQ(copies_ahead::count(), 0u);
    EXPECT_TRUE(wxFileName::FileExists(path));
    held.reset();
    EXPECT_FALSE(wxFileName::FileExists(path));
    EXPECT_FALSE(wxFileName::DirExists(folder));

    copies_ahead::make_for(pictures, 0, "");
    ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));
    EXPECT_EQ(copies_ahead::count(), 0u);
    EXPECT_FALSE(copies_ahead::take({pictures.back(), false, ""}));
}

// Two lists asked for one after the other may be read at once (reading a
// list's picture headers takes a while): the list asked for last is the one
// the copies follow, even when the one before it is read last. The first
// list holds a named pipe that the test writes into only when it says, so
// that its reading ends after the second list's copies are made.
TEST(CopiesAhead, AListAskedForEarlierIsNotTakenUpAfterALaterOne)
{
    // The second list is read by a thread already making copies: at least
    // two at a time.
    if (std::thread::hardware_concurrency() < 4)
        GTEST_SKIP() << "one copy is made at a time here";
    pictures_folder f;
    // Copies that take a while, so that their threads are still at work when
    // the lists are asked for.
    const std::string slow = sideways(1600, 1200);
    std::vector<wxString> busy;
    for (int i = 0; i < 24; ++i)
        busy.push_back(f.write("busy" + std::to_string(i) + ".jpg", slow));
    const wxString later = f.write("later.jpg", sideways());
    const wxString earlier = f.write("earlier.jpg", sideways());
    const std::string pipe = f.home.path() + "/pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // However the test ends, the pipe gives way to a picture and its reader
    // goes on.
    struct opened_pipe {
        const pictures_folder& f;
        std::string path;
        int writer = -1;
        bool reader_waits()
        {
            writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            return writer >= 0;
        }
        ~opened_pipe()
        {
            if (writer < 0)
                writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            f.write("picture", sideways());
            std::filesystem::rename(f.home.path() + "/picture", path);
            if (writer >= 0)
                ::close(writer);
        }
    };

    copies_ahead::make_for(busy, 0, "");
    ASSERT_TRUE(testing_support::eventually([] { return copies_ahead::count() > 0; }));
    {
        opened_pipe opened{f, pipe};
        // The earlier list: its reading waits at the pipe.
        copies_ahead::make_for({wxString::FromUTF8(pipe), earlier}, 0, "");
        ASSERT_TRUE(testing_support::eventually([&] { return opened.reader_waits(); }));
        // The later list is read and its copies made meanwhile.
        std::vector<wxString> now = busy;
        now.push_back(later);
        copies_ahead::make_for(now, 0, "");
        ASSERT_TRUE(testing_support::eventually([&] { return copies_ahead::count() == now.size(); }));
    }
    ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));

    EXPECT_EQ(copies_ahead::count(), busy.size() + 1);
    EXPECT_TRUE(copies_ahead::take({later, false, ""}));
    EXPECT_FALSE(copies_ahead::take({earlier, false, ""})) << "a copy made for the list asked for before";
}

// The copies' folder removed under the program (the temporary folder
// cleaned): the copies it held are made anew when the list asks again, in a
// folder made anew.
TEST(CopiesAhead, CopiesWhoseFolderWasRemovedAreMadeAnew)
{
    pictures_folder f;
    const std::vector<wxString> pictures{f.write("a.jpg", sideways()), f.write("b.jpg", sideways(80, 40))};
    copies_ahead::make_for(pictures, 0, "");
    ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));
    wxString folder;
    {
        const auto made = copies_ahead::take({pictures[0], false, ""});
        ASSERT_TRUE(made);
        folder = wxFileName(made->path()).GetPath();
    }
    std::filesystem::remove_all(folder.utf8_string());

    copies_ahead::make_for(pictures, 0, "");
    ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));
    for (const wxString& picture : pictures) {
        SCOPED_TRACE(picture.utf8_string());
        const auto made = copies_ahead::take({picture, false, ""});
        ASSERT_TRUE(made);
        EXPECT_TRUE(wxFileName::FileExists(made->path()));
    }
}

// A copy that could not be written (its folder could not be made in the
// temporary folder) is tried again when the list asks again, once a folder
// can be made.
TEST(CopiesAhead, ACopyThatCouldNotBeWrittenIsTriedAgain)
{
    pictures_folder f;
    const wxString picture = f.write("a.jpg", sideways());
    temp_dir temp;
    // A temporary folder whose name leaves no room for a folder in it.
    std::string full = f.home.path();
    while (full.size() < PATH_MAX - 20)
        full += "/" + std::string(std::min<size_t>(200, PATH_MAX - 21 - full.size()), 'd');
    std::filesystem::create_directories(full);
    temp.point(full);
    copies_ahead::make_for({picture}, 0, "");
    ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));
    ASSERT_FALSE(copies_ahead::take({picture, false, ""}));

    const std::string roomy = f.home.path() + "/temp";
    std::filesystem::create_directories(roomy);
    temp.point(roomy);
    copies_ahead::make_for({picture}, 0, "");
    ASSERT_TRUE(copies_ahead::wait_until_idle(settle_limit));
    const auto made = copies_ahead::take({picture, false, ""});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->path().utf8_string().rfind(roomy + "/", 0), 0u) << made->path();
}

// The copies are bounded in bytes as well as in number: past the bytes, the
// least recently used go, their files with them.
TEST(CopiesAhead, TheCopiesAreBoundedInBytes)
{
    pictures_folder f;
    // Alike pictures make copies of one size.
    const std::string bytes = sideways(64, 48);
    std::vector<wxString> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(f.write("p" + std::to_string(i) + ".jpg", bytes));
    std::uint64_t one = 0;
    {
        copies_ahead::store measuring;
        measuring.make_for({pictures[0]}, 0, "");
        ASSERT_TRUE(measuring.wait_until_idle(settle_limit));
        one = measuring.bytes();
        ASSERT_GT(one, 0u);
    }
    copies_ahead::store bounded({copies_ahead::kept, 3 * one + one / 2});
    bounded.make_for(pictures, 0, "");
    ASSERT_TRUE(bounded.wait_until_idle(settle_limit));
    EXPECT_EQ(bounded.count(), 3u);
    EXPECT_EQ(bounded.bytes(), 3 * one);
    EXPECT_FALSE(bounded.take({pictures[0], false, ""})) << "the oldest went";
    const auto newest = bounded.take({pictures.back(), false, ""});
    ASSERT_TRUE(newest);
    // The folder holds the three copies kept and the lock of its program.
    const auto in_folder = std::distance(std::filesystem::directory_iterator(wxFileName(newest->path()).GetPath().utf8_string()),
                                         std::filesystem::directory_iterator());
    EXPECT_EQ(in_folder, 4);
}

// A store's start removes the copies' folders that a program killed or
// crashed left behind (its lock no longer held), and only those: never a
// running program's folder, nor a folder without the lock file, nor
// another program's folder of another name.
TEST(CopiesAhead, AStartRemovesTheFoldersOfEndedProgramsOnly)
{
    pictures_folder f;
    temp_dir temp;
    const std::string tmp = f.home.path() + "/tmp";
    std::filesystem::create_directories(tmp);
    temp.point(tmp);
    const auto plant = [&](const std::string& name, bool lock_file) {
        const std::string folder = tmp + "/" + name;
        std::filesystem::create_directories(folder);
        picture_files::write(folder + "/copy-1.jpg", upright());
        if (lock_file)
            picture_files::write(folder + "/running", "");
        return folder;
    };
    // Another program of ours, running: its copies made in its own folder.
    copies_ahead::store running;
    const wxString picture = f.write("p.jpg", sideways());
    running.make_for({picture}, 0, "");
    ASSERT_TRUE(running.wait_until_idle(settle_limit));
    const auto held = running.take({picture, false, ""});
    ASSERT_TRUE(held);
    const std::string killed = plant("partwright-copies-Ab12Cd", true);
    const std::string unlocked_elsewhere = plant("partwright-copies-Ef34Gh", false);
    const std::string not_ours = plant("someone-elses-Ij56Kl", true);

    copies_ahead::store starting;
    ASSERT_TRUE(starting.wait_until_idle(settle_limit));
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_TRUE(std::filesystem::exists(unlocked_elsewhere + "/copy-1.jpg"));
    EXPECT_TRUE(std::filesystem::exists(not_ours + "/copy-1.jpg"));
    EXPECT_TRUE(wxFileName::FileExists(held->path()));
    EXPECT_TRUE(running.take({picture, false, ""})) << "the running program's copy is still there";
}
