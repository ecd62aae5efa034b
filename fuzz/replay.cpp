// Replays saved inputs through the fuzz targets without libFuzzer (the GCC
// trees): "fuzz_replay TARGET PATH..." feeds every PATH (a file, or a folder
// whose files are fed in name order) to the target named TARGET. A crash or
// sanitizer report fails the run; an unknown target fails it too.
#include "fuzzinput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::map<std::string, fuzz::target_function>& targets()
{
    static std::map<std::string, fuzz::target_function> table;
    return table;
}

}

bool fuzz::add_replay_target(const char* name, target_function read)
{
    targets()[name] = read;
    return true;
}

int main(int argc, char** argv)
{
    const auto target = argc > 1 ? targets().find(argv[1]) : targets().end();
    if (target == targets().end()) {
        std::fprintf(stderr, "usage: fuzz_replay TARGET PATH...; targets:");
        for (const auto& [name, read] : targets())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        const fs::path arg = argv[i];
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (fs::is_regular_file(arg)) {
            files.push_back(arg);
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        target->second(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed through %s\n", files.size(), argv[1]);
    return 0;
}
