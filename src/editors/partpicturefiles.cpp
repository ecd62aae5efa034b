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
#include <string>
#include <system_error>
#include <utility>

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

// The reason a write failed, in the seller's words, into *error when given.
void say(std::string* error, std::string why)
{
    if (error)
        *error = std::move(why);
}

bool copy_over(const std::string& from, const std::string& to, std::string* error)
{
    std::string copy_error;
    std::string failure;
    const bool copied = platform::replace_file(
        to,
        [&](const std::string& temp) {
            std::error_code e;
            std::filesystem::copy_file(from, temp, std::filesystem::copy_options::overwrite_existing, e);
            if (e)
                copy_error = e.message();
            return !e;
        },
        &failure);
    if (!copied)
        say(error, copy_error.empty() ? failure : copy_error);
    return copied;
}

}

bool install_picture(const std::string& from, const std::string& to, std::string* error)
{
    std::error_code e;
    if (from.empty() || to.empty() || !std::filesystem::is_regular_file(from, e)) {
        say(error, "the new picture is not there");
        return false;
    }
    return copy_over(from, to, error);
}

bool move_picture(const std::string& from, const std::string& to, std::string* error)
{
    std::error_code e;
    if (from == to || from.empty() || to.empty() || !std::filesystem::is_regular_file(from, e)) {
        say(error, "the picture is not there");
        return false;
    }
    // The name may be another template's picture: it is never replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const int rename_error = errno;
    if (rename_error == EEXIST || std::filesystem::exists(to, e)) {
        say(error, "a file of that name is there");
        return false;
    }
    // Across file systems it is copied; any other refusal is the reason.
    if (rename_error != EXDEV) {
        say(error, std::generic_category().message(rename_error));
        return false;
    }
    if (!copy_over(from, to, error))
        return false;
    std::filesystem::remove(from, e);
    return true;
}

wxString picture_kept_text(const wxString& wanted, const part& kept, const std::string& why)
{
    return "The picture could not be moved to " + wanted + ", " + wxString::FromUTF8(why) +
           ": the template keeps its title \"" + kept.title + "\" and group \"" + kept.group + "\".";
}

placed_picture place_accepted_picture(const accepted_picture& accepted, part& target)
{
    placed_picture placed;
    // The new picture takes the old one's place; the picture address is
    // dropped only once the file is there. A picture that cannot be written
    // leaves the template as it was: the edit is not kept.
    if (!accepted.new_picture.empty()) {
        std::string why;
        if (!install_picture(accepted.new_picture, to_utf8(accepted.opened_file), &why)) {
            placed.kept = false;
            const wxString name =
                target.title + (target.group.empty() ? wxString() : " (" + target.group + ")");
            placed.told = "The new picture of \"" + name + "\" could not be written to " + accepted.opened_file +
                          ": " + wxString::FromUTF8(why) + ". The edit was not saved.";
            return placed;
        }
        target.image.clear();
    }
    // The picture follows a change of the title or group. When it cannot,
    // the template keeps the name of its picture, and the seller is told.
    const wxString file = target.image_file();
    std::error_code e;
    if (file == accepted.opened_file || !std::filesystem::is_regular_file(to_utf8(accepted.opened_file), e))
        return placed;
    std::string why;
    if (move_picture(to_utf8(accepted.opened_file), to_utf8(file), &why))
        return placed;
    target.title = accepted.opened_title;
    target.group = accepted.opened_group;
    placed.told = picture_kept_text(file, target, why);
    return placed;
}
