/*
 * Tests the per-user folder lookups against a scratch home: the defaults under home, overrides
 * from a user-dirs.dirs file and from the environment, and the rule that relative values are
 * ignored. It also covers folder creation, changing into the photos folder, path joining, and
 * reducing outside text to a file name. Each folder test builds a folder_env, which is a temp_home
 * plus XDG_DOCUMENTS_DIR unset, held for the test's length.
 */
#include "platform/knownfolders.h"
#include "support/environment.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::set_environment;
using testing_support::temp_home;
using testing_support::unset_environment;
using testing_support::write_file;

namespace {

// temp_home leaves XDG_DOCUMENTS_DIR alone; these tests want it unset too.
struct folder_env {
    temp_home home;
    // std::nullopt as the value makes this the unset state for the variable while the object
    // lives.
    testing_support::scoped_environment docs{"XDG_DOCUMENTS_DIR", std::nullopt};
};

}

TEST(KnownFolders, DefaultsUnderHome)
{
    folder_env env;
    const std::string h = env.home.path();
    EXPECT_EQ(platform::home_folder(), h);
    EXPECT_EQ(platform::pictures_folder(), h + "/Pictures");
    EXPECT_EQ(platform::documents_folder(), h + "/Documents");
    EXPECT_EQ(platform::desktop_folder(), h + "/Desktop");
    EXPECT_EQ(platform::app_data_folder(), env.home.data_dir());
    EXPECT_EQ(platform::photos_folder(), h + "/Pictures/Partwright Photos");
    EXPECT_EQ(platform::images_folder(), h + "/Pictures/Partwright Images");
    // Looking a folder up creates nothing.
    EXPECT_FALSE(fs::exists(h + "/Pictures"));

    // With XDG_DATA_HOME unset the data folder falls back to home + "/.local/share". A relative
    // value gives the same result as no value.
    unset_environment("XDG_DATA_HOME");
    EXPECT_EQ(platform::app_data_folder(), h + "/.local/share");
    set_environment("XDG_DATA_HOME", "relative/data");   // not absolute: ignored
    EXPECT_EQ(platform::app_data_folder(), h + "/.local/share");
}

TEST(KnownFolders, UserDirsFile)
{
    folder_env env;
    const std::string h = env.home.path();
    // The file mixes forms the parser has to cope with: a comment line, leading spaces before a
    // key, a trailing slash, backslash-escaped quotes, $HOME expansion, a key with no getter here
    // and an unquoted relative value.
    write_file(env.home.config_dir() + "/user-dirs.dirs",
               "# written by xdg-user-dirs-update\n"
               "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
               "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
               "  XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n"
               "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
               "XDG_VIDEOS_DIR=relative/ignored\n");
    EXPECT_EQ(platform::desktop_folder(), h + "/Schreibtisch");
    // The trailing slash is dropped: "/srv/docs/" comes back as "/srv/docs".
    EXPECT_EQ(platform::documents_folder(), "/srv/docs");
    EXPECT_EQ(platform::pictures_folder(), h + "/My \"Pics\"");
    EXPECT_EQ(platform::photos_folder(), h + "/My \"Pics\"/Partwright Photos");

    // The environment wins over the file; a relative value is ignored.
    set_environment("XDG_DESKTOP_DIR", h + "/elsewhere");
    EXPECT_EQ(platform::desktop_folder(), h + "/elsewhere");
    // A relative environment value falls back to the file's entry, "Schreibtisch", not to the
    // built-in "Desktop".
    set_environment("XDG_DESKTOP_DIR", "nowhere");
    EXPECT_EQ(platform::desktop_folder(), h + "/Schreibtisch");
    // $HOME is expanded in environment values as well as in the file.
    set_environment("XDG_PICTURES_DIR", "$HOME/Bilder");
    EXPECT_EQ(platform::pictures_folder(), h + "/Bilder");

    // A relative XDG_CONFIG_HOME is ignored: ~/.config is read instead.
    set_environment("XDG_CONFIG_HOME", "config");
    unset_environment("XDG_DESKTOP_DIR");
    // The file written under config_dir() is no longer read, so the default returns until a file
    // appears under home's .config.
    EXPECT_EQ(platform::desktop_folder(), h + "/Desktop");
    write_file(h + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(platform::desktop_folder(), h + "/Bureau");
}

TEST(KnownFolders, CreatesNestedFoldersAndEntersPhotos)
{
    folder_env env;
    const std::string h = env.home.path();
    // create_folders makes every missing level at once, returns true for an existing directory,
    // and returns false when a component or the target is a regular file, or when the path is
    // empty.
    EXPECT_TRUE(platform::create_folders(h + "/a/b/c"));
    EXPECT_TRUE(fs::is_directory(h + "/a/b/c"));
    EXPECT_TRUE(platform::create_folders(h + "/a/b/c"));   // existing is fine
    write_file(h + "/file", "x");
    EXPECT_FALSE(platform::create_folders(h + "/file/sub"));
    EXPECT_FALSE(platform::create_folders(h + "/file"));
    EXPECT_FALSE(platform::create_folders(""));

    // enter_photos_folder creates the photos folder under the pictures folder and makes it the
    // current directory.
    ASSERT_TRUE(platform::enter_photos_folder());
    EXPECT_TRUE(fs::is_directory(h + "/Pictures/Partwright Photos"));
    EXPECT_EQ(fs::current_path(), fs::path(h + "/Pictures/Partwright Photos"));

    // A photos folder that cannot be made leaves the current directory alone.
    write_file(h + "/blocked", "x");
    // Pointing pictures at a regular file makes the photos folder impossible to create.
    set_environment("XDG_PICTURES_DIR", h + "/blocked");
    EXPECT_FALSE(platform::enter_photos_folder());
    EXPECT_EQ(fs::current_path(), fs::path(h + "/Pictures/Partwright Photos"));
}

TEST(KnownFolders, JoinPath)
{
    // join_path puts exactly one slash between the parts, drops a leading slash from the second
    // part, and returns the second part unchanged when the first is empty.
    EXPECT_EQ(platform::join_path("/a", "b"), "/a/b");
    EXPECT_EQ(platform::join_path("/a/", "b"), "/a/b");
    EXPECT_EQ(platform::join_path("/a", "/b"), "/a/b");
    EXPECT_EQ(platform::join_path("/", "b"), "/b");
    EXPECT_EQ(platform::join_path("", "b"), "b");
}

TEST(SafeFileName, ReducesOutsideText)
{
    // The slash, backslash and NUL each become "_". Empty, "." and ".." become "_", while "..." is
    // kept, as are spaces, "&" and UTF-8 bytes.
    struct { std::string in; std::string out; } cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"", "_"},
        {".", "_"},
        {"..", "_"},
        {"...", "..."},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"/abs", "_abs"},
        {"a\\b", "a_b"},
        {std::string("a\0b", 3), "a_b"},
        {"caf\xc3\xa9 & co", "caf\xc3\xa9 & co"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::safe_file_name(c.in), c.out) << c.in;
}
