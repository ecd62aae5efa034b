#include "platform/toolkitpictureheader.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace {

// The bytes of a picture file, read at any offset; a read past the end
// gives fewer bytes.
class toolkit_header_file {
public:
    explicit toolkit_header_file(const wxString& path) : in_(path.fn_str(), std::ios::binary)
    {
        if (in_) {
            in_.seekg(0, std::ios::end);
            const auto end = in_.tellg();
            size_ = end < 0 ? 0 : std::uint64_t(end);
        }
    }

    bool ok() const { return in_.is_open(); }
    std::uint64_t size() const { return size_; }

    std::string read(std::uint64_t at, std::size_t count)
    {
        if (at >= size_)
            return {};
        count = std::size_t(std::min<std::uint64_t>(count, size_ - at));
        std::string bytes(count, '\0');
        in_.clear();
        in_.seekg(std::streamoff(at));
        in_.read(bytes.data(), std::streamsize(count));
        bytes.resize(std::size_t(std::max<std::streamsize>(in_.gcount(), 0)));
        return bytes;
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

unsigned toolkit_header_byte(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t toolkit_header_le16(const std::string& bytes, std::size_t at)
{
    return toolkit_header_byte(bytes, at) | toolkit_header_byte(bytes, at + 1) << 8;
}

std::uint32_t toolkit_header_le32(const std::string& bytes, std::size_t at)
{
    return toolkit_header_le16(bytes, at) | toolkit_header_le16(bytes, at + 2) << 16;
}

std::uint32_t toolkit_header_be16(const std::string& bytes, std::size_t at)
{
    return toolkit_header_byte(bytes, at) << 8 | toolkit_header_byte(bytes, at + 1);
}

std::uint32_t toolkit_header_be32(const std::string& bytes, std::size_t at)
{
    return toolkit_header_be16(bytes, at) << 16 | toolkit_header_be16(bytes, at + 2);
}

// The magnitude of a signed 32-bit field (negative heights mean top-down).
std::uint64_t toolkit_header_abs32(std::uint32_t value)
{
    return std::uint64_t(std::llabs((long long)std::int32_t(value)));
}

std::uint64_t toolkit_header_pixels(std::uint64_t width, std::uint64_t height)
{
    if (width != 0 && height > std::numeric_limits<std::uint64_t>::max() / width)
        return std::numeric_limits<std::uint64_t>::max();
    return width * height;
}

// The pixel count of a BMP file header, or of a DIB's info header at `at`
// (an icon's image: no file header).
std::optional<std::uint64_t> dib_header_pixels(const std::string& bytes, std::size_t at)
{
    if (bytes.size() < at + 4)
        return std::nullopt;
    if (toolkit_header_le32(bytes, at) == 12) {   // the old OS/2 header: 16-bit sizes
        if (bytes.size() < at + 8)
            return std::nullopt;
        return toolkit_header_pixels(toolkit_header_le16(bytes, at + 4), toolkit_header_le16(bytes, at + 6));
    }
    if (bytes.size() < at + 12)
        return std::nullopt;
    return toolkit_header_pixels(toolkit_header_abs32(toolkit_header_le32(bytes, at + 4)),
                                 toolkit_header_abs32(toolkit_header_le32(bytes, at + 8)));
}

bool bmp_signature(const std::string& head)
{
    return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

std::optional<toolkit_picture_size> bmp_picture_size(const std::string& head)
{
    const auto pixels = dib_header_pixels(head, 14);
    if (!pixels)
        return std::nullopt;
    return toolkit_picture_size{wxBITMAP_TYPE_BMP, *pixels};
}

bool pcx_signature(const std::string& head)
{
    // The toolkit decodes version 5 only (no later one exists); an older
    // one is no picture for it.
    return head.size() >= 2 && toolkit_header_byte(head, 0) == 10 && toolkit_header_byte(head, 1) >= 5;
}

std::optional<toolkit_picture_size> pcx_picture_size(const std::string& head)
{
    if (head.size() < 12)
        return std::nullopt;
    const std::uint32_t xmin = toolkit_header_le16(head, 4), ymin = toolkit_header_le16(head, 6);
    const std::uint32_t xmax = toolkit_header_le16(head, 8), ymax = toolkit_header_le16(head, 10);
    if (xmax < xmin || ymax < ymin)
        return std::nullopt;
    return toolkit_picture_size{wxBITMAP_TYPE_PCX, toolkit_header_pixels(xmax - xmin + 1, ymax - ymin + 1)};
}

std::optional<toolkit_picture_size> tga_picture_size(const std::string& head)
{
    if (head.size() < 18)
        return std::nullopt;
    const unsigned colour_map = toolkit_header_byte(head, 1);
    const unsigned image_type = toolkit_header_byte(head, 2);
    const unsigned bits = toolkit_header_byte(head, 16);
    const bool known_type = image_type == 1 || image_type == 2 || image_type == 3 || image_type == 9
                            || image_type == 10 || image_type == 11;
    if (colour_map > 1 || !known_type || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return std::nullopt;
    // The toolkit takes the origin off these; the whole fields bound it.
    return toolkit_picture_size{wxBITMAP_TYPE_TGA,
                                toolkit_header_pixels(toolkit_header_le16(head, 12), toolkit_header_le16(head, 14))};
}

// The PNM header as the toolkit's text reader goes through it.
class pnm_header_reader {
public:
    explicit pnm_header_reader(const std::string& bytes) : bytes_(bytes) {}

    std::optional<toolkit_picture_size> size()
    {
        skip_comment_lines();
        if (!next_is('P'))
            return std::nullopt;
        ++at_;
        if (!(next_is('2') || next_is('3') || next_is('5') || next_is('6')))
            return std::nullopt;
        ++at_;
        if (!skip_line())   // the rest of the magic number's line is not read
            return std::nullopt;
        skip_comment_lines();
        const auto width = word();
        if (!width)
            return std::nullopt;
        const auto height = word();   // no comment is skipped between the two
        if (!height)
            return std::nullopt;
        // The toolkit divides every sample by the largest value, which it
        // keeps in 16 bits: 0, or a value that wraps to 0, ends the program.
        // A comment before it is skipped by the toolkit, not here: none.
        const auto largest = word();
        if (!largest || *largest == 0 || *largest > 65535)
            return std::nullopt;
        return toolkit_picture_size{wxBITMAP_TYPE_PNM, toolkit_header_pixels(*width, *height)};
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
    bool plain_ = true;   // every byte read was ASCII and not NUL

    bool next_is(char c) const { return at_ < bytes_.size() && bytes_[at_] == c; }

    bool take(char* c)
    {
        if (at_ >= bytes_.size())
            return false;
        *c = bytes_[at_++];
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == 0 || byte >= 0x80)
            plain_ = false;
        return plain_;
    }

    // Up to and including the line's end: "\n", "\r" or "\r\n".
    bool skip_line()
    {
        char c;
        while (take(&c)) {
            if (c == '\n')
                return true;
            if (c == '\r') {
                if (next_is('\n'))
                    ++at_;
                return true;
            }
        }
        return false;
    }

    void skip_comment_lines()
    {
        while (next_is('#') && skip_line()) {
        }
    }

    static bool separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // A word after separators, ended by a separator: plain decimal digits
    // that fit 32 bits, or none.
    std::optional<std::uint64_t> word()
    {
        char c;
        do {
            if (!take(&c))
                return std::nullopt;
        } while (separator(c));
        std::uint64_t value = 0;
        int digits = 0;
        for (;;) {
            if (c < '0' || c > '9' || ++digits > 9)
                return std::nullopt;
            value = value * 10 + unsigned(c - '0');
            if (!take(&c))
                return std::nullopt;
            if (separator(c))
                return value;
        }
    }
};

bool iff_signature(const std::string& head)
{
    return head.size() >= 12 && head.compare(0, 4, "FORM") == 0 && head.compare(8, 4, "ILBM") == 0;
}

std::optional<toolkit_picture_size> iff_picture_size(toolkit_header_file& file)
{
    // The toolkit's walk over the chunks: it stops at the first BODY (and
    // decodes it by the last BMHD before it), at a chunk that runs past the
    // end, or at a BMHD too short to hold the header.
    // It divides the BODY's length by the bytes of a row of every bit
    // plane, and makes a colour map of 2 to the power of the planes: the
    // BMHD it decodes by must have a width and 1 to 8 planes, or 24.
    std::optional<std::uint64_t> largest;
    std::uint32_t width = 0, planes = 0;
    std::uint64_t at = 12;
    while (at + 8 <= file.size()) {
        const std::string chunk = file.read(at, 8 + 9);
        if (chunk.size() < 8)
            break;
        const std::uint64_t length = (std::uint64_t(toolkit_header_be32(chunk, 4)) + 1) & 0xfffffffe;
        const bool truncated = at + 8 + length > file.size();
        if (chunk.compare(0, 4, "BODY") == 0) {
            if (largest && (width == 0 || planes == 0 || (planes > 8 && planes != 24)))
                return std::nullopt;
            break;
        }
        if (truncated)
            break;
        if (chunk.compare(0, 4, "BMHD") == 0) {
            if (length < 14 || chunk.size() < 17)
                break;
            width = toolkit_header_be16(chunk, 8);
            planes = toolkit_header_byte(chunk, 16);
            const std::uint64_t pixels = toolkit_header_pixels(width, toolkit_header_be16(chunk, 10));
            largest = std::max(largest.value_or(0), pixels);
        }
        at += 8 + length;
    }
    if (!largest)
        return std::nullopt;
    return toolkit_picture_size{wxBITMAP_TYPE_IFF, *largest};
}

bool icon_signature(const std::string& head)
{
    if (head.size() < 6 || toolkit_header_le16(head, 0) != 0)
        return false;
    const std::uint32_t kind = toolkit_header_le16(head, 2);
    return (kind == 1 || kind == 2) && toolkit_header_le16(head, 4) != 0;
}

std::optional<toolkit_picture_size> icon_picture_size(toolkit_header_file& file, const std::string& head)
{
    const std::uint32_t kind = toolkit_header_le16(head, 2);
    const std::uint32_t count = toolkit_header_le16(head, 4);
    const std::string directory = file.read(6, std::size_t(count) * 16);
    if (directory.size() < std::size_t(count) * 16)
        return std::nullopt;
    std::uint64_t largest = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t offset = toolkit_header_le32(directory, std::size_t(i) * 16 + 12);
        const std::string image = file.read(offset, 24);
        std::optional<std::uint64_t> pixels;
        if (image.size() >= 8 && image.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) {
            if (image.size() >= 24 && image.compare(12, 4, "IHDR") == 0)
                pixels = toolkit_header_pixels(toolkit_header_be32(image, 16), toolkit_header_be32(image, 20));
        } else {
            pixels = dib_header_pixels(image, 0);
        }
        if (!pixels)
            return std::nullopt;
        largest = std::max(largest, *pixels);
    }
    return toolkit_picture_size{kind == 1 ? wxBITMAP_TYPE_ICO : wxBITMAP_TYPE_CUR, largest};
}

}

std::optional<toolkit_picture_size> toolkit_picture_header(const wxString& path)
{
    toolkit_header_file file(path);
    if (!file.ok())
        return std::nullopt;
    // Enough for every fixed header; a PNM header with long comments may
    // take more, but not more than this.
    // A file with a format's signature is that format or nothing.
    const std::string head = file.read(0, 64 * 1024);
    if (bmp_signature(head))
        return bmp_picture_size(head);
    if (pcx_signature(head))
        return pcx_picture_size(head);
    if (icon_signature(head))
        return icon_picture_size(file, head);
    if (iff_signature(head))
        return iff_picture_size(file);
    if (auto size = pnm_header_reader(head).size())
        return size;
    // Last: TGA has no signature, only plausible header fields.
    return tga_picture_size(head);
}
