#include "pictureengine/vipspicture.h"

#include "pictureengine/vipsimage.h"
#include "platform/largepages.h"
#include "platform/toolkitpictureheader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace pictureengine {

using namespace platform;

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

// A file read in pieces where they are asked for: a picture's structure is
// checked without holding a camera's 20 MB in memory.
class file_pieces {
public:
    explicit file_pieces(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size > 0)
            size_ = std::uint64_t(st.st_size);
    }
    ~file_pieces()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    file_pieces(const file_pieces&) = delete;
    file_pieces& operator=(const file_pieces&) = delete;

    std::uint64_t size() const { return size_; }
    // Up to n bytes from `at`: fewer at the end of the file (or when a read fails).
    std::string read(std::uint64_t at, size_t n) const
    {
        std::string out(at < size_ ? size_t(std::min<std::uint64_t>(n, size_ - at)) : 0, '\0');
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t r = ::pread(fd_, out.data() + got, out.size() - got, off_t(at + got));
            if (r <= 0)
                break;
            got += size_t(r);
        }
        out.resize(got);
        return out;
    }
    // Up to n bytes from `at`, for the small reads of a walk through the
    // file: served from the block of the file that holds them, read once
    // while the walk stays in it (a walk over fill bytes, one at a time,
    // costs one read a block, not one a byte).
    std::string peek(std::uint64_t at, size_t n) const
    {
        std::string out;
        while (out.size() < n) {
            const std::string& b = block_of(at);
            const std::uint64_t offset = at % piece;
            if (offset >= b.size())
                break;
            const size_t take = size_t(std::min<std::uint64_t>(n - out.size(), b.size() - offset));
            out.append(b, size_t(offset), take);
            at += take;
        }
        return out;
    }
    // Where a byte other than `byte` first occurs at or after `from`; npos
    // when none does.
    std::uint64_t find_other_than(std::uint64_t from, char byte) const
    {
        return search(from, [byte](const std::string& b, size_t at) { return b.find_first_not_of(byte, at); });
    }
    // Where `byte` first occurs at or after `from`; npos when it does not.
    std::uint64_t find(std::uint64_t from, char byte) const
    {
        return search(from, [byte](const std::string& b, size_t at) { return b.find(byte, at); });
    }
    // Whether `bytes` occur at or after `from`, looked for from the end of
    // the file backwards.
    bool occur_after(std::uint64_t from, std::string_view bytes) const
    {
        for (std::uint64_t end = size_; end >= from + bytes.size();) {
            const std::uint64_t begin = end - std::min<std::uint64_t>(piece, end - from);
            const std::string some = read(begin, size_t(end - begin));
            if (some.size() != end - begin)
                return false;
            if (some.rfind(bytes) != std::string::npos)
                return true;
            end = begin + (bytes.size() - 1);
        }
        return false;
    }

    static constexpr std::uint64_t npos = ~std::uint64_t(0);

private:
    // The first place at or after `from` where `look` (a search of one
    // block from an offset in it, npos when it finds nothing there) finds
    // what it looks for, block after block; npos at the end of the file.
    template <class Look>
    std::uint64_t search(std::uint64_t from, Look look) const
    {
        for (std::uint64_t at = from; at < size_;) {
            const std::string& b = block_of(at);
            const std::uint64_t start = at - at % piece;
            if (at - start >= b.size())
                break;
            if (const size_t found = look(b, size_t(at - start)); found != std::string::npos)
                return start + found;
            at = start + b.size();
        }
        return npos;
    }
    // The block of `piece` bytes (at a multiple of piece) that holds `at`.
    const std::string& block_of(std::uint64_t at) const
    {
        const std::uint64_t start = at - at % piece;
        if (!block_read_ || block_start_ != start) {
            block_ = read(start, piece);
            block_start_ = start;
            block_read_ = true;
        }
        return block_;
    }

    static constexpr size_t piece = 1 << 16;
    mutable std::string block_;
    mutable std::uint64_t block_start_ = 0;
    mutable bool block_read_ = false;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

unsigned byte_at(const std::string& bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// Where the first scan of a JPEG begins (its SOS marker): the segments
// before it are stepped over by their lengths, so that a small picture
// inside one (a camera's EXIF thumbnail, with a scan and an end of its own)
// is never taken for the picture. Bytes between segments are passed over to
// the next marker, as decoders do. npos when the file ends first.
std::uint64_t jpeg_first_scan(const file_pieces& file)
{
    std::uint64_t at = 2;
    for (;;) {
        const std::string head = file.peek(at, 4);
        if (head.size() < 2)
            return file_pieces::npos;
        if (byte_at(head, 0) != 0xff) {
            // Not a marker where one should be: on to the next 0xff byte.
            const std::uint64_t next = file.find(at, '\xff');
            if (next == file_pieces::npos)
                return file_pieces::npos;
            at = next;
            continue;
        }
        const unsigned marker = byte_at(head, 1);
        if (marker == 0xda)
            return at;
        if (marker == 0xff) {   // fill bytes before the marker: on to the last of them
            const std::uint64_t past = file.find_other_than(at + 1, '\xff');
            if (past == file_pieces::npos)
                return file_pieces::npos;
            at = past - 1;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd9)) {   // markers without a length
            at += 2;
            continue;
        }
        if (head.size() < 4)
            return file_pieces::npos;
        at += 2 + (std::uint64_t(byte_at(head, 2)) << 8 | byte_at(head, 3));
    }
}

// Whether a JPEG, PNG or WebP file ends before the end its own structure
// announces: a JPEG without its end marker after the start of its scan, a
// PNG whose chunks run past the file or stop before IEND, a WebP shorter
// than its RIFF size. Nothing for other files (their structure is not
// known here). The pixels are not decoded: a camera's picture costs a read
// of its headers and its end.
std::optional<bool> picture_file_cut_short(const std::string& path)
{
    const file_pieces file(path);
    const std::string start = file.read(0, 12);
    if (start.size() >= 3 && byte_at(start, 0) == 0xff && byte_at(start, 1) == 0xd8) {
        const std::uint64_t scan = jpeg_first_scan(file);
        // In the entropy-coded data a 0xff byte is always followed by 0 or
        // a restart marker, so the end marker cannot appear by chance; it
        // is looked for from the end, where it is (only data a camera
        // appends may follow it).
        return scan == file_pieces::npos || !file.occur_after(scan + 2, std::string_view("\xff\xd9", 2));
    }
    if (start.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) {
        for (std::uint64_t at = 8; at + 12 <= file.size();) {
            const std::string chunk = file.peek(at, 8);
            if (chunk.size() < 8)
                return true;
            const std::uint32_t length = std::uint32_t(byte_at(chunk, 0)) << 24 | std::uint32_t(byte_at(chunk, 1)) << 16 |
                                         std::uint32_t(byte_at(chunk, 2)) << 8 | byte_at(chunk, 3);
            if (chunk.compare(4, 4, "IEND") == 0)
                return false;
            at += 12 + std::uint64_t(length);
        }
        return true;
    }
    if (start.size() >= 12 && start.compare(0, 4, "RIFF") == 0 && start.compare(8, 4, "WEBP") == 0) {
        const std::uint32_t size = std::uint32_t(byte_at(start, 4)) | std::uint32_t(byte_at(start, 5)) << 8 |
                                   std::uint32_t(byte_at(start, 6)) << 16 | std::uint32_t(byte_at(start, 7)) << 24;
        return file.size() < 8 + std::uint64_t(size);
    }
    return std::nullopt;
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
    if (picture_file_cut_short(path).value_or(false))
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

// The pixels of a picture taken only whole failed to decode.
struct pixels_not_whole {};

// What a picture decoded whole into memory may take: as much as vips keeps
// in memory itself when it decodes a picture for reading in any order (its
// disc threshold); a larger one is left to vips, which decodes it to disc.
constexpr std::uint64_t decoded_in_memory_limit = 100ull << 20;

// The picture (opened for one pass from top to bottom) decoded whole into
// memory in that pass, for a turn that needs other lines first, in large
// pages (largepages.h). Throws vips::VError when the decode fails.
vips::VImage decoded_in_memory(const vips::VImage& sequential)
{
    VipsImage* in = sequential.get_image();
    const size_t size = VIPS_IMAGE_SIZEOF_IMAGE(in);
    const size_t reserved = (size + large_page_size - 1) / large_page_size * large_page_size;
    void* pixels = std::aligned_alloc(large_page_size, reserved);
    if (!pixels)
        throw vips::VError("Not enough memory for the picture");
    prefer_large_pages(pixels, reserved);
    VipsImage* memory = vips_image_new_from_memory(pixels, size, in->Xsize, in->Ysize, in->Bands, in->BandFmt);
    if (!memory) {
        std::free(pixels);
        throw vips::VError();
    }
    g_signal_connect(memory, "postclose", G_CALLBACK(+[](VipsImage*, void* buffer) { std::free(buffer); }), pixels);
    // The header and metadata (the colour profile too) come with the pixels.
    vips::VImage image(memory, vips::STEAL);
    if (vips_image_write(in, memory) != 0)
        throw vips::VError();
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
        // One pass from top to bottom when asked: a mirror left to right
        // reads each line on its own.
        const auto open = [&](bool sequential) {
            auto* options = vips::VImage::option()->set("fail_on", fail_on);
            if (sequential)
                options->set("access", VIPS_ACCESS_SEQUENTIAL);
            vips::VImage::call(header.loader, options->set("filename", path.c_str())->set("out", &image));
        };
        open(how.sequential);
        // A turn that needs other lines first (orientation 3 and up) gets
        // the picture decoded whole in that pass; a picture too large for
        // memory is read again in any order.
        if (how.sequential && orientation >= 3) {
            if (VIPS_IMAGE_SIZEOF_IMAGE(image.get_image()) > decoded_in_memory_limit) {
                open(false);
            } else {
                try {
                    image = decoded_in_memory(image);
                } catch (const vips::VError&) {
                    if (how.whole)
                        throw pixels_not_whole{};
                    throw;
                }
            }
        }
    }
    return in_srgb(upright_by_orientation(image, orientation));
}

}

picture_header read_header(const std::string& path)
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

std::optional<vips::VImage> open_picture(const std::string& path, const picture_reading& asked, std::string* problem)
{
    const picture_header header = read_header(path);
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
            else if (picture_file_cut_short(path).value_or(false))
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
    } catch (const pixels_not_whole&) {
        vips_error_clear();
        set_problem(problem, picture_incomplete_problem);
        return std::nullopt;
    } catch (const vips::VError&) {
        vips_error_clear();
        set_problem(problem, picture_unreadable_problem);
        return std::nullopt;
    }
}

namespace {

struct picture_format_name {
    picture_format format;
    const char* loader_word;   // in vips's loader's class name, lower-cased
    const char* name;
};
constexpr picture_format_name picture_format_names[] = {
    {jpeg_picture, "jpeg", "JPEG"}, {png_picture, "png", "PNG"}, {webp_picture, "webp", "WebP"},
    {gif_picture, "gif", "GIF"},    {bmp_picture, "", "BMP"},
};

// The format of a picture whose header was read; 0 for one of no format a
// server may send.
picture_formats format_of(const picture_header& header)
{
    if (!header.loader)
        return header.toolkit_type == wxBITMAP_TYPE_BMP ? picture_formats(bmp_picture) : picture_formats(0);
    std::string loader = header.loader;
    std::transform(loader.begin(), loader.end(), loader.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto& f : picture_format_names)
        if (*f.loader_word && loader.find(f.loader_word) != std::string::npos)
            return f.format;
    return 0;
}

// "a JPEG, PNG or BMP picture"
std::string formats_words(picture_formats formats)
{
    std::vector<const char*> names;
    for (const auto& f : picture_format_names)
        if (formats & f.format)
            names.push_back(f.name);
    std::string words = std::string(names.size() == 0 ? "a picture of no format" : "a ");
    for (std::size_t i = 0; i < names.size(); ++i)
        words += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return words + " picture";
}

std::string whole_problem(const std::string& path, const picture_header& header)
{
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

}

std::string whole_problem(const std::string& path)
{
    return whole_problem(path, read_header(path));
}

std::string sent_problem(const std::string& path)
{
    const picture_header header = read_header(path);
    if (!header.ok())
        return header.problem;
    if (const std::optional<bool> cut = picture_file_cut_short(path))
        return *cut ? picture_incomplete_problem : std::string();
    return whole_problem(path);
}

wxImage decode(const std::string& path, const picture_reading& how, std::string* problem)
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

wxImage decode_toolkit(const std::string& path, wxBitmapType type, std::string* problem)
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

wxImage decode_bytes(const std::string& bytes, const picture_reading& how, std::string* problem)
{
    const temporary_picture file(bytes);
    if (file.path().empty()) {
        set_problem(problem, picture_unreadable_problem);
        return wxImage();
    }
    return decode(file.path(), how, problem);
}

std::string whole_bytes_problem(const std::string& bytes, picture_formats taken)
{
    if (bytes.empty())
        return picture_unreadable_problem;
    const temporary_picture file(bytes);
    if (file.path().empty())
        return picture_unreadable_problem;
    const picture_header header = read_header(file.path());
    if (header.ok() && !(format_of(header) & taken))
        return "it is not " + formats_words(taken);
    return whole_problem(file.path(), header);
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
