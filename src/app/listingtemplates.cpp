#include "app/listingtemplates.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <limits.h>

const char* const listing_template_files[listing_template_count] = {
    "black_carbon.html",   "black_checker.html", "black_diamond.html", "moto_gp.html",       "splatter.html",
    "stainless_steel.html", "white_checker.html", "white_diamond.html", "airborn.html",        "blueprint.html",
};

std::string listing_templates_folder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string program = n > 0 ? std::string(path, size_t(n)) : std::string();
    const size_t slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
    return folder + "/templates";
}

std::string read_listing_template(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        text += raw[i];
    }
    return text;
}
