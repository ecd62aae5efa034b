#include "support/tempsettings.h"

#include "platform/librarystart.h"

#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

temp_home::temp_home()
{
    std::string tmpl = (fs::temp_directory_path() / "pwtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    // The environment changes below: the libraries that read it as they
    // start have started already, so no thread of theirs reads it meanwhile.
    platform::start_libraries();
    environment_.emplace_back("HOME", root_);
    environment_.emplace_back("XDG_CONFIG_HOME", config_dir());
    environment_.emplace_back("XDG_DATA_HOME", data_dir());
    environment_.emplace_back("XDG_CACHE_HOME", root_ + "/cache");
    environment_.emplace_back("XDG_PICTURES_DIR", std::nullopt);
    environment_.emplace_back("XDG_DESKTOP_DIR", std::nullopt);
    char buf[4096];
    if (getcwd(buf, sizeof buf))
        old_cwd_ = buf;
    // Failure files and other current-directory files land here too.
    fs::create_directories(root_ + "/cwd");
    if (chdir((root_ + "/cwd").c_str()) != 0)
        throw std::runtime_error("chdir failed");
}

temp_home::~temp_home()
{
    // Put back in the reverse order of their setting. The first waits until
    // no thread of the program runs, which may still write files relative
    // to the current folder: it is changed back after that.
    while (!environment_.empty())
        environment_.pop_back();
    if (!old_cwd_.empty())
        (void)!chdir(old_cwd_.c_str());
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::string& path, const std::string& content)
{
    fs::path p(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

}
