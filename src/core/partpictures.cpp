#include "core/partpictures.h"

#include "core/part.h"
#include "core/resources.h"
#include "core/textutil.h"
#include "platform/guarded.h"
#include "platform/knownfolders.h"
#include "platform/notices.h"
#include "platform/picturedecode.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace {

// PNG 113: the part picture placeholder (a camera), 64 by 64.
const int placeholder_picture = 113;
const int blank_size = 64;

bool file_exists(const wxString& path)
{
    std::error_code ec;
    return std::filesystem::exists(to_utf8(path), ec);
}

// Moves a file into place unless the place is taken; failures are ignored.
void move_file(const wxString& from, const wxString& to)
{
    std::error_code ec;
    const std::string target = to_utf8(to);
    if (std::filesystem::exists(target, ec))
        return;
    std::filesystem::rename(to_utf8(from), target, ec);
}

// The toolkit's handler list is not guarded; the application registers all
// handlers at start-up, and this makes sure BMP works on workers and in tests.
// The placeholder's PNG handler is settled first, so that once this has run
// no loader here changes the list while another reads it.
void ensure_bmp_handler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        (void)load_png_image(placeholder_picture);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
            wxImage::AddHandler(new wxBMPHandler);
    });
}

// Reports a picture that could not be loaded, once per path.
void report_once(const wxString& path)
{
    static auto* reported = new guarded<std::set<wxString>>;
    if (!reported->locked()->insert(path).second)
        return;
    platform::notice n;
    n.text = "Failed to load " + to_utf8(path);
    platform::show_notice(std::move(n));
}

wxImage blank_image()
{
    wxImage image(blank_size, blank_size);
    image.SetRGB(wxRect(0, 0, blank_size, blank_size), 255, 255, 255);
    return image;
}

}

wxString image_path(const wxString& name, bool bmp)
{
    const std::string folder = platform::images_folder();
    platform::create_folders(folder);
    std::string file = platform::safe_file_name(to_utf8(name));
    if (bmp)
        file += ".bmp";
    return from_utf8(platform::join_path(folder, file));
}

wxString part::image_file() const
{
    if (!image.empty())
        return image_path(image.AfterLast('/'), false);
    wxString name = (builtin ? "M" : "C") + title + group;
    name.Replace("*", "_");
    const wxString path = image_path(name, true);
    if (!file_exists(path)) {
        // Pictures of earlier versions: named by the title, then by title and group.
        const wxString by_title_and_group = image_path(title + group, true);
        move_file(image_path(title, true), by_title_and_group);
        move_file(by_title_and_group, path);
    }
    return path;
}

wxImage load_part_image(const wxString& path)
{
    const std::string file = to_utf8(path);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return blank_image();
    ensure_bmp_handler();
    // Part pictures are BMP files: anything else is no part picture. Read
    // by the BMP handler alone (a parts page decodes thousands of them).
    const wxImage image = platform::decode_toolkit_picture(file, wxBITMAP_TYPE_BMP);
    if (image.IsOk())
        return image;
    report_once(path);
    return load_png_image(placeholder_picture);
}

wxBitmap load_bitmap(const wxString& path)
{
    return wxBitmap(load_part_image(path));
}

wxImage load_part_image_within(const wxString& path, wxSize box)
{
    wxImage image = load_part_image(path);
    const wxSize fitted = platform::size_fitted_within(image.GetSize(), box);
    if (image.IsOk() && fitted != image.GetSize())
        image.Rescale(fitted.x, fitted.y, wxIMAGE_QUALITY_BOX_AVERAGE);
    return image;
}
