// A file replaced through a temporary file beside it: whole or not at all.
#include "platform/replacefile.h"

#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

namespace {

bool write_text(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

int entries(const std::string& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

}

TEST(replace_file, writes_whole_or_leaves_the_old_file_and_no_temporary)
{
    testing_support::temp_home home;
    const std::string folder = home.path() + "/f";
    const std::string path = folder + "/photo.jpg";
    write_file(path, "old");
    ::chmod(path.c_str(), 0640);

    std::string seen;
    ASSERT_TRUE(platform::replace_file(path, [&](const std::string& temp) {
        seen = temp;
        return write_text(temp, "new");
    }));
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(fs::path(seen).parent_path(), fs::path(folder));
    EXPECT_EQ(fs::path(seen).extension(), ".jpg");   // writers pick the format by it
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // The writer fails, halfway or by throwing: the old file stays.
    std::string error;
    EXPECT_FALSE(platform::replace_file(path, [](const std::string& temp) {
        write_text(temp, "ha");
        return false;
    }, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::replace_file(path, [](const std::string&) -> bool { throw std::runtime_error("disk"); }));
    EXPECT_EQ(read_file(path), "new");

    // The rename fails (a folder holds the name): nothing changes.
    const std::string blocked = folder + "/blocked.png";
    write_file(blocked + "/inside", "x");
    EXPECT_FALSE(platform::replace_file(blocked, [](const std::string& temp) { return write_text(temp, "y"); }));
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_EQ(entries(folder), 2) << "no temporary file is left";

    // No folder: nothing to write into.
    EXPECT_FALSE(platform::replace_file(folder + "/none/x.png", [](const std::string&) { return true; }));
}
