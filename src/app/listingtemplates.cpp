/*
 * Names the ten bundled template files, and reads one as text with each CR LF line end turned into
 * LF.
 */
#include "app/listingtemplates.h"

#include "platform/programfolder.h"

#include <fstream>
#include <iterator>

const char* const listing_template_files[listing_template_count] = {
    "black_carbon.html",   "black_checker.html", "black_diamond.html", "moto_gp.html",       "splatter.html",
    "stainless_steel.html", "white_checker.html", "white_diamond.html", "airborn.html",        "blueprint.html",
};

std::string listing_templates_folder()
{
    return platform::program_folder() + "/templates";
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
        // A CR is dropped only when an LF follows it: "a\r\nb" becomes "a\nb", while a lone CR, or
        // a CR as the last byte, is kept.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        text += raw[i];
    }
    return text;
}
