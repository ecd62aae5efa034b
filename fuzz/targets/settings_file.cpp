// The settings file, as another program or a damaged disk may leave it.
#include "fuzzinput.h"
#include "platform/settingsstore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

PW_FUZZ_TARGET({
    const std::string path = platform::settings_file_path();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        // A new file each time (a new inode), so the store reads it again.
        std::ofstream out(path + ".new", std::ios::binary | std::ios::trunc);
        out << input;
    }
    std::rename((path + ".new").c_str(), path.c_str());
    platform::reg_export_text();
    platform::reg_values("");
    for (const std::string& key : platform::reg_subkeys(""))
        platform::reg_values(key);
})
