#include "app/tilepictures.h"

#include "controls/tilewindow.h"
#include "core/textutil.h"
#include "pictures/pictureops.h"
#include "platform/knownfolders.h"
#include "platform/offthread.h"
#include "platform/picturedecode.h"
#include "platform/replacefile.h"

#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/image.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

std::string tile_picture_path(const wxString& name)
{
    std::string file = platform::safe_file_name(to_utf8(name));
    if (!file.empty() && file.front() == '.')
        file.front() = '_';
    return platform::join_path(platform::images_folder(), file + ".bmp");
}

namespace {

// The width and the height of the largest screen (each the largest).
wxSize largest_screen()
{
    wxSize largest(1, 1);
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect r = wxDisplay(i).GetGeometry();
        largest.x = std::max(largest.x, r.width);
        largest.y = std::max(largest.y, r.height);
    }
    return largest;
}

}

std::string existing_tile_picture(const wxString& name)
{
    std::string path = tile_picture_path(name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    return path;
}

void show_tile_picture(tilewindow* tile, const std::string& file)
{
    // A file that is no picture gives no picture, without a log window.
    platform::picture_reading how;
    how.fit = largest_screen();
    platform::run_off_gui_thread<wxImage>(
        tile, [file, how] { return platform::decode_picture(file, how); },
        [tile](wxImage& picture) {
            if (picture.IsOk())
                tile->set_picture(wxBitmap(picture));
        });
}

std::string set_tile_picture_file(const wxString& name, const wxString& source)
{
    if (!platform::create_folders(platform::images_folder()))
        return "the folder " + platform::images_folder() + " cannot be made";
    // Copied beside the old picture and checked there (the file the seller
    // chose may change meanwhile), then renamed over it: a copy cut off or a
    // picture cut short never takes the old picture's place.
    std::string problem, failure;
    const bool replaced = platform::replace_file(
        tile_picture_path(name),
        [&](const std::string& temp) {
            std::error_code error;
            std::filesystem::copy_file(std::filesystem::path(to_utf8(source)), temp,
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error) {
                problem = error.message();
                return false;
            }
            // Read as a picture added to a listing is, shrunk to a screen's
            // size (every pixel still decoded once).
            platform::picture_reading how;
            how.fit = wxSize(1920, 1920);
            problem = read_checked_picture(wxString::FromUTF8(temp), how).problem;
            return problem.empty();
        },
        &failure);
    if (replaced)
        return {};
    return problem.empty() ? failure : problem;
}

void delete_tile_picture(const wxString& name)
{
    std::error_code error;
    std::filesystem::remove(tile_picture_path(name), error);
}
