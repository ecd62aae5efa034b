// The phone capture upload: the sent file name (first line of the input) and
// the picture bytes (the rest), checked, named and saved into a folder.
#include "fuzzinput.h"
#include "pictures/phoneupload.h"

#include <filesystem>
#include <cstdlib>

PW_FUZZ_TARGET({
    const size_t newline = input.find('\n');
    const std::string_view name = std::string_view(input).substr(0, newline);
    const std::string_view bytes =
        newline == std::string::npos ? std::string_view() : std::string_view(input).substr(newline + 1);
    const picture_kind kind = picture_kind_of(bytes);
    const std::string file = received_picture_name(name, kind);
    if (file.find('/') != std::string::npos || file == "." || file == "..")
        std::abort();   // a name that leaves the folder
    if (kind == picture_kind::none)
        return;
    namespace fs = std::filesystem;
    const fs::path folder = fs::current_path() / "photos";
    const saved_picture saved = save_received_picture(folder.string(), name, bytes, 1700000000);
    if (!saved.path.empty() && fs::path(saved.path).parent_path() != folder)
        std::abort();
    fs::remove_all(folder);
})
