/*
 * Substitutes picture addresses into the gallery page, builds base64 data addresses from PNG
 * resources, and maps a gallery click title to the text of a template file read from a folder.
 */
#include "editors/templatechoice.h"

#include <stdexcept>

#include "core/listingtemplates.h"
#include "core/resources.h"
#include "core/setupimages.h"

#include <wx/base64.h>

std::string gallery_page(std::string page, const std::function<std::string(int png)>& address)
{
    // The table ends at the first entry whose path is empty.
    for (const setupimage* e = setupimages; *e->path; ++e) {
        const std::string path = e->path;
        const std::string replacement = address(e->png);
        // The search resumes after the inserted text, so a replacement that itself contains the
        // path is not rescanned and cannot loop forever.
        for (size_t at = page.find(path); at != std::string::npos; at = page.find(path, at + replacement.size()))
            page.replace(at, path.size(), replacement);
    }
    return page;
}

std::string png_data_address(int png)
{
    const std::string bytes = load_resource("PNG", png);
    return "data:image/png;base64," + wxBase64Encode(bytes.data(), bytes.size()).ToStdString();
}

std::optional<std::string> template_for_title(std::string_view title, const std::string& folder)
{
    const int index = template_index_from_title(title);
    if (index < 0)
        return std::nullopt;
    const std::string path = folder + "/" + listing_template_files[index];
    std::string text = read_listing_template(path);
    // An empty file counts as unreadable, so the caller never receives an empty template.
    if (text.empty())
        throw std::runtime_error("Failed to read the template " + path + ".");
    return text;
}
