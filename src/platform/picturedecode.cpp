#include "platform/picturedecode.h"

#include "platform/toolkitpictureheader.h"

#include <unistd.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

void set_problem(std::string* problem, const char* text)
{
    if (problem)
        *problem = text;
}

int orientation_of(const vips::VImage& image)
{
    if (!image.get_typeof(VIPS_META_ORIENTATION))
        return 0;
    try {
        return image.get_int(VIPS_META_ORIENTATION);
    } catch (const vips::VError&) {
        vips_error_clear();
        return 0;
    }
}

// Whether the orientation lays the picture on its side (its width and
// height trade places).
bool sideways(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Whether a JPEG, PNG or WebP file ends before the end its own structure
// announces: a JPEG without its end marker after the start of its scan, a
// PNG whose chunks run past the file or stop before IEND, a WebP shorter
// than its RIFF size. Other files: false.
bool picture_file_cut_short(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff length = in ? std::streamoff(in.tellg()) : 0;
    std::string bytes(size_t(std::max<std::streamoff>(length, 0)), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), std::streamsize(bytes.size())))
        bytes.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    if (bytes.size() >= 3 && byte(0) == 0xff && byte(1) == 0xd8) {
        // In the entropy-coded data a 0xff byte is always followed by 0 or
        // a restart marker, so the end marker cannot appear by chance.
        const size_t scan = bytes.find("\xff\xda", 2);
        return scan == std::string::npos || bytes.find("\xff\xd9", scan + 2) == std::string::npos;
    }
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) {
        size_t at = 8;
        while (at + 12 <= bytes.size()) {
            const std::uint32_t length = std::uint32_t(byte(at)) << 24 | std::uint32_t(byte(at + 1)) << 16 |
                                         std::uint32_t(byte(at + 2)) << 8 | byte(at + 3);
            if (bytes.compare(at + 4, 4, "IEND") == 0)
                return false;
            at += 12 + std::uint64_t(length);
        }
        return true;
    }
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0) {
        const std::uint32_t size = std::uint32_t(byte(4)) | std::uint32_t(byte(5)) << 8 |
                                   std::uint32_t(byte(6)) << 16 | std::uint32_t(byte(7)) << 24;
        return bytes.size() < 8 + std::uint64_t(size);
    }
    return false;
}

// Decodes every pixel of a picture vips reads (a JPEG at an eighth of its
// size), failing on a file that ends before its pixels do; throws
// vips::VError then. A thumbnail alone would fill a cut-off part with grey.
void decode_whole(const std::string& path, const char* loader, wxSize stored)
{
    auto* options = vips::VImage::option()
                        ->set("fail_on", VIPS_FAIL_ON_TRUNCATED)
                        ->set("access", VIPS_ACCESS_SEQUENTIAL);
    // A JPEG is decoded at an eighth of its size, or less shrunk when it is
    // smaller than that: shrunk to nothing it could not be decoded at all.
    int shrink = 8;
    while (shrink > 1 && (stored.x < shrink || stored.y < shrink))
        shrink /= 2;
    if (std::string(loader).find("Jpeg") != std::string::npos && shrink > 1)
        options->set("shrink", shrink);
    vips::VImage image;
    vips::VImage::call(loader, options->set("filename", path.c_str())->set("out", &image));
    image.avg();
    // The loader notices a cut only when it has lines left to decode after
    // the cut: the file's own structure tells for sure.
    if (picture_file_cut_short(path))
        throw vips::VError("The picture ends before its end marker");
}

// A picture only the toolkit decodes, its header checked: the format's own
// handler, never another one.
std::optional<vips::VImage> open_with_toolkit(const std::string& path, const picture_header& header,
                                              const picture_reading& how)
{
    wxImage picture;
    {
        wxLogNull quiet;
        if (!picture.LoadFile(wxString::FromUTF8(path), header.toolkit_type) || !picture.IsOk())
            return std::nullopt;
    }
    vips::VImage image = to_vips_image(picture, true);
    if (how.size.x > 0 && how.size.y > 0)
        image = image.thumbnail_image(how.size.x, vips::VImage::option()
                                                      ->set("height", how.size.y)
                                                      ->set("size", VIPS_SIZE_FORCE)
                                                      ->set("crop", how.centre ? VIPS_INTERESTING_CENTRE
                                                                               : VIPS_INTERESTING_NONE));
    return image;
}

std::optional<vips::VImage> open_with_vips(const std::string& path, const picture_header& header,
                                           const picture_reading& how)
{
    const int orientation = how.upright ? header.orientation : 0;
    vips::VImage image;
    const int fail_on = how.whole ? VIPS_FAIL_ON_TRUNCATED : VIPS_FAIL_ON_NONE;
    if (how.size.x > 0 && how.size.y > 0) {
        // The thumbnail is made before the turn: a sideways picture asks
        // for the turned size.
        const wxSize stored = sideways(orientation) ? wxSize(how.size.y, how.size.x) : how.size;
        auto* options = vips::VImage::option()
                            ->set("height", stored.y)
                            ->set("size", VIPS_SIZE_FORCE)
                            ->set("no_rotate", true)
                            ->set("fail_on", fail_on);
        if (how.centre)
            options->set("crop", VIPS_INTERESTING_CENTRE);
        image = vips::VImage::thumbnail(path.c_str(), stored.x, options);
    } else {
        // One pass from top to bottom only when no turn needs other lines
        // first (a mirror left to right reads each line on its own).
        auto* options = vips::VImage::option()->set("fail_on", fail_on);
        if (how.sequential && orientation < 3)
            options->set("access", VIPS_ACCESS_SEQUENTIAL);
        vips::VImage::call(header.loader, options->set("filename", path.c_str())->set("out", &image));
    }
    return in_srgb(upright_by_orientation(image, orientation));
}

}

wxSize picture_header::upright() const
{
    return sideways(orientation) ? wxSize(stored.y, stored.x) : stored;
}

picture_header read_picture_header(const std::string& path)
{
    picture_header header;
    if (const char* loader = vips_trusted_loader(path)) {
        const auto image = open_vips_picture(path);
        if (!image) {
            // A format vips reads whose header it cannot read: cut short.
            header.problem = picture_unreadable_problem;
            return header;
        }
        header.loader = loader;
        header.stored = wxSize(image->width(), image->height());
        header.orientation = orientation_of(*image);
        if ((long long)image->width() * image->height() > max_picture_pixels)
            header.problem = picture_too_large_problem;
        return header;
    }
    const auto toolkit = toolkit_picture_header(wxString::FromUTF8(path));
    if (!toolkit)
        header.problem = picture_unreadable_problem;
    else if (toolkit->pixels > std::uint64_t(max_picture_pixels))
        header.problem = picture_too_large_problem;
    else
        header.toolkit_type = toolkit->type;
    return header;
}

wxSize size_fitted_within(wxSize size, wxSize box)
{
    if (size.x <= box.x && size.y <= box.y)
        return size;
    // The smaller of the two scales, compared without rounding.
    if (std::int64_t(box.x) * size.y <= std::int64_t(box.y) * size.x)
        return wxSize(box.x, std::max(1, int(std::int64_t(size.y) * box.x / size.x)));
    return wxSize(std::max(1, int(std::int64_t(size.x) * box.y / size.y)), box.y);
}

std::optional<vips::VImage> open_picture(const std::string& path, const picture_reading& asked, std::string* problem)
{
    const picture_header header = read_picture_header(path);
    if (!header.ok()) {
        set_problem(problem, header.problem.c_str());
        return std::nullopt;
    }
    picture_reading how = asked;
    const bool fit = how.fit.x > 0 && how.fit.y > 0 && (how.size.x <= 0 || how.size.y <= 0);
    if (fit && header.loader) {
        // The size is known from the header: shrunk while it is read.
        const wxSize whole = how.upright ? header.upright() : header.stored;
        if (const wxSize fitted = size_fitted_within(whole, how.fit); fitted != whole)
            how.size = fitted;
    }
    if (how.whole && header.loader) {
        // Refused now, with its reason, before any pixel is given out.
        const bool as_read = how.whole_as_read && (how.size.x <= 0 || how.size.y <= 0);
        try {
            if (!as_read)
                decode_whole(path, header.loader, header.stored);
            else if (picture_file_cut_short(path))
                throw vips::VError("The picture ends before its end marker");
        } catch (const vips::VError&) {
            vips_error_clear();
            set_problem(problem, picture_incomplete_problem);
            return std::nullopt;
        }
    }
    try {
        auto image = header.loader ? open_with_vips(path, header, how) : open_with_toolkit(path, header, how);
        if (image && fit && !header.loader) {
            // The toolkit's formats tell their size once decoded.
            const wxSize whole(image->width(), image->height());
            if (const wxSize fitted = size_fitted_within(whole, how.fit); fitted != whole)
                image = image->thumbnail_image(fitted.x, vips::VImage::option()
                                                             ->set("height", fitted.y)
                                                             ->set("size", VIPS_SIZE_FORCE));
        }
        if (!image)
            set_problem(problem, picture_unreadable_problem);
        return image;
    } catch (const vips::VError&) {
        vips_error_clear();
        set_problem(problem, picture_unreadable_problem);
        return std::nullopt;
    }
}

std::string whole_picture_problem(const std::string& path)
{
    const picture_header header = read_picture_header(path);
    if (!header.ok())
        return header.problem;
    try {
        if (header.loader) {
            decode_whole(path, header.loader, header.stored);
            return {};
        }
        wxImage picture;
        wxLogNull quiet;
        if (!picture.LoadFile(wxString::FromUTF8(path), header.toolkit_type) || !picture.IsOk())
            return picture_unreadable_problem;
        return {};
    } catch (const vips::VError&) {
        vips_error_clear();
        return picture_incomplete_problem;
    }
}

wxImage decode_picture(const std::string& path, const picture_reading& how, std::string* problem)
{
    const auto image = open_picture(path, how, problem);
    if (!image)
        return wxImage();
    try {
        return to_wx_image(*image);
    } catch (const vips::VError&) {
        vips_error_clear();
        set_problem(problem, picture_unreadable_problem);
        return wxImage();
    }
}

wxImage decode_toolkit_picture(const std::string& path, wxBitmapType type, std::string* problem)
{
    const auto header = toolkit_picture_header(wxString::FromUTF8(path));
    if (!header || header->type != type) {
        set_problem(problem, picture_unreadable_problem);
        return wxImage();
    }
    if (header->pixels > std::uint64_t(max_picture_pixels)) {
        set_problem(problem, picture_too_large_problem);
        return wxImage();
    }
    wxImage picture;
    wxLogNull quiet;
    if (!picture.LoadFile(wxString::FromUTF8(path), type) || !picture.IsOk()) {
        set_problem(problem, picture_unreadable_problem);
        return wxImage();
    }
    return picture;
}

namespace {

// The bytes in a temporary file of their own, removed when it goes; an
// empty path when they could not be written.
class temporary_picture {
public:
    explicit temporary_picture(const std::string& bytes)
    {
        std::error_code error;
        std::string path = (std::filesystem::temp_directory_path(error) / "partwright-picture-XXXXXX").string();
        const int fd = error ? -1 : ::mkstemp(path.data());
        if (fd < 0)
            return;
        bool written = true;
        for (size_t at = 0; written && at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            written = n > 0;
            at += written ? size_t(n) : 0;
        }
        ::close(fd);
        if (!written)
            ::unlink(path.c_str());
        else
            path_ = std::move(path);
    }
    ~temporary_picture()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    temporary_picture(const temporary_picture&) = delete;
    temporary_picture& operator=(const temporary_picture&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}

wxImage decode_picture_bytes(const std::string& bytes, const picture_reading& how, std::string* problem)
{
    const temporary_picture file(bytes);
    if (file.path().empty()) {
        set_problem(problem, picture_unreadable_problem);
        return wxImage();
    }
    return decode_picture(file.path(), how, problem);
}

std::string whole_picture_bytes_problem(const std::string& bytes)
{
    if (bytes.empty())
        return picture_unreadable_problem;
    const temporary_picture file(bytes);
    if (file.path().empty())
        return picture_unreadable_problem;
    return whole_picture_problem(file.path());
}

vips::VImage upright_by_orientation(const vips::VImage& image, int orientation)
{
    vips::VImage out;
    switch (orientation) {
    case 2: out = image.fliphor(); break;
    case 3: out = image.rot180(); break;
    case 4: out = image.flipver(); break;
    case 5: out = image.rot90().fliphor(); break;
    case 6: out = image.rot90(); break;
    case 7: out = image.rot270().fliphor(); break;
    case 8: out = image.rot270(); break;
    default: out = image.copy(); break;
    }
    if (out.get_typeof(VIPS_META_ORIENTATION))
        out.remove(VIPS_META_ORIENTATION);
    return out;
}

}
