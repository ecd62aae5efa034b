#include "editors/partpicturefiles.h"

#include "core/partpictures.h"
#include "core/textutil.h"
#include "pictures/pictureops.h"
#include "platform/picturedecode.h"
#include "platform/replacefile.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The shorter side a large picture is read at to make its square.
constexpr int square_source_side = 1024;

}

picture_square centre_square(int width, int height)
{
    if (width > height)
        return {(width - height) / 2, 0, height};
    return {0, (height - width) / 2, width};
}

bool make_square_picture(const wxString& source, const std::string& target)
{
    if (!wxFileName::FileExists(source))
        return false;
    // A camera's photo is shrunk while it is read (a JPEG decoded at a
    // fraction of its size), to a shorter side still many times the
    // square's; smaller pictures are read as they are, so that the square's
    // edges stay sharp.
    const std::string file = source.utf8_string();
    // Only whole, as a picture being added is checked: a file cut short
    // never becomes a square with its missing part grey.
    platform::picture_reading how;
    how.whole = true;
    if (const wxSize upright = platform::read_picture_header(file).upright(); upright.x > 0 && upright.y > 0) {
        const int shorter = std::min(upright.x, upright.y);
        if (shorter > square_source_side)
            how.size = wxSize(int(std::int64_t(upright.x) * square_source_side / shorter),
                              int(std::int64_t(upright.y) * square_source_side / shorter));
    }
    const wxImage image = platform::decode_picture(file, how);
    if (!image.IsOk())
        return false;
    const picture_square s = centre_square(image.GetWidth(), image.GetHeight());
    if (s.side <= 0)
        return false;
    wxImage square = image.GetSubImage(wxRect(s.x, s.y, s.side, s.side));
    square.Rescale(64, 64, wxIMAGE_QUALITY_HIGH);
    wxLogNull quiet;
    return platform::replace_file(target, [&](const std::string& temp) {
        return square.SaveFile(from_utf8(temp), wxBITMAP_TYPE_BMP);
    });
}

std::string make_drawing_copy(const wxString& picture, const std::string& target)
{
    wxImage image;
    std::error_code e;
    if (picture.empty() || !std::filesystem::exists(to_utf8(picture), e)) {
        image = load_part_image(picture);
    } else {
        checked_picture checked = read_checked_picture(picture, {});
        if (!checked.problem.empty())
            return "Failed to load " + to_utf8(picture) + ": " + checked.problem + ".";
        image = std::move(checked.picture);
    }
    wxLogNull quiet;
    std::string error;
    if (!image.IsOk() || !platform::replace_file(
                             target,
                             [&](const std::string& temp) { return image.SaveFile(from_utf8(temp), wxBITMAP_TYPE_BMP); },
                             &error))
        return "The picture could not be copied for drawing to " + target + (error.empty() ? "." : ": " + error + ".");
    return {};
}

picture_scratch::picture_scratch()
{
    std::string pattern = to_utf8(wxFileName::GetTempDir()) + "/partwright-picture-XXXXXX";
    if (::mkdtemp(pattern.data()))
        folder_ = pattern;
}

picture_scratch::~picture_scratch()
{
    if (folder_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string picture_scratch::new_path(const std::string& extension)
{
    if (folder_.empty())
        return {};
    return folder_ + "/picture-" + std::to_string(++count_) + extension;
}

namespace {

bool copy_over(const std::string& from, const std::string& to)
{
    return platform::replace_file(to, [&](const std::string& temp) {
        std::error_code e;
        return std::filesystem::copy_file(from, temp, std::filesystem::copy_options::overwrite_existing, e);
    });
}

}

bool install_picture(const std::string& from, const std::string& to)
{
    std::error_code e;
    if (from.empty() || to.empty() || !std::filesystem::is_regular_file(from, e))
        return false;
    return copy_over(from, to);
}

bool move_picture(const std::string& from, const std::string& to)
{
    std::error_code e;
    if (from == to || from.empty() || to.empty() || !std::filesystem::is_regular_file(from, e))
        return false;
    // The name may be another template's picture: it is never replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST || std::filesystem::exists(to, e) || !copy_over(from, to))
        return false;
    std::filesystem::remove(from, e);
    return true;
}
