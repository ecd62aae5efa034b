#include "fuzzinput.h"

#include "core/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <wx/image.h>
#include <unistd.h>

namespace fuzz {

namespace {

std::string scratch_folder;

void remove_scratch_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch_folder, ignored);
}

}

void enter_scratch_folder()
{
    static const bool entered = [] {
        // Settings and failure files are written with fsync: on a memory file
        // system that costs nothing, on a disk it would bound the executions
        // to a few dozen a second.
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0
                ? memory
                : std::filesystem::temp_directory_path();
        std::string pattern = (base / "pwfuzz.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        ::setenv("HOME", pattern.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", pattern.c_str(), 1);
        if (::chdir(pattern.c_str()) != 0)
            std::abort();
        scratch_folder = pattern;
        std::atexit(remove_scratch_folder);
        // vips compiles its vector code at run time for every resize (the
        // program keeps no operation cache), which costs more than the small
        // pictures a fuzzer makes; its plain code does the same work. Read
        // as vips starts, which is later.
        ::setenv("VIPS_NOVECTOR", "1", 1);
        // A reader that goes on to ask a server (the setup server exchanging
        // a code) finds nothing listening, at once, instead of a real host.
        setting::server_url.set("http://127.0.0.1:1");
        setting::ebay_url.set("http://127.0.0.1:1");
        return true;
    }();
    (void)entered;
}

void add_picture_handlers()
{
    static const bool added = [] {
        wxInitAllImageHandlers();
        return true;
    }();
    (void)added;
}

void write_file(const char* name, const std::string& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}
