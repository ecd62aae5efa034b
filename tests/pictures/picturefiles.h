#pragma once
// Picture files for the picture tests: generated JPEGs (with an EXIF
// orientation block written byte by byte) and PNGs. Header only, for the
// plain and the display test programs alike.
#include "pictureengine/vipsimage.h"

#include <wx/image.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace picture_files {

// quarters(w, h): top left red, top right green, bottom left blue, bottom
// right white. plain(): one colour. jpeg_bytes(): JPEG (quality 95) without
// metadata; png_bytes(): PNG. jpeg_with_orientation(): with an APP1 EXIF block holding the
// orientation in IFD0; jpeg_with_broken_exif(): an EXIF block cut off inside
// its first entry. png_header_only(): a PNG announcing a size it does not
// hold. write_large_black_png(): a real picture of any size, compressed to
// little. quarter_at(): the quarter colour (0 red, 1 green, 2 blue, 3 white)
// nearest to a pixel.


inline wxImage quarters(int width, int height)
{
    wxImage image(width, height, false);
    image.SetRGB(wxRect(0, 0, width / 2, height / 2), 255, 0, 0);
    image.SetRGB(wxRect(width / 2, 0, width - width / 2, height / 2), 0, 255, 0);
    image.SetRGB(wxRect(0, height / 2, width / 2, height - height / 2), 0, 0, 255);
    image.SetRGB(wxRect(width / 2, height / 2, width - width / 2, height - height / 2), 255, 255, 255);
    return image;
}

inline wxImage plain(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height, false);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return image;
}

inline std::string jpeg_bytes(const wxImage& picture)
{
    const vips::VImage image = pictureengine::to_vips_image(picture, false);
    void* buffer = nullptr;
    size_t size = 0;
    image.write_to_buffer(".jpg", &buffer, &size, vips::VImage::option()->set("Q", 95)->set("strip", true));
    std::string bytes(static_cast<const char*>(buffer), size);
    g_free(buffer);
    return bytes;
}

inline std::string png_bytes(const wxImage& picture)
{
    const vips::VImage image = pictureengine::to_vips_image(picture, false);
    void* buffer = nullptr;
    size_t size = 0;
    image.write_to_buffer(".png", &buffer, &size);
    std::string bytes(static_cast<const char*>(buffer), size);
    g_free(buffer);
    return bytes;
}

namespace detail {

inline std::string with_app1(const std::string& jpeg, const std::string& payload)
{
    const size_t length = payload.size() + 2;
    std::string segment = "\xff\xe1";
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    // Right after SOI.
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

inline std::string exif_payload(int orientation)
{
    std::string tiff("MM\0\x2a\0\0\0\x08", 8);   // big-endian, IFD0 at 8
    tiff += std::string("\0\x01", 2);             // one entry
    tiff += std::string("\x01\x12\0\x03\0\0\0\x01", 8);   // 0x0112 SHORT x1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += std::string("\0\0", 2);               // value padding
    tiff += std::string("\0\0\0\0", 4);           // no next IFD
    return std::string("Exif\0\0", 6) + tiff;
}

}

inline std::string jpeg_with_orientation(const wxImage& picture, int orientation)
{
    return detail::with_app1(jpeg_bytes(picture), detail::exif_payload(orientation));
}

inline std::string jpeg_with_broken_exif(const wxImage& picture)
{
    // The entry for orientation 6 cut off after its tag and type.
    std::string payload = detail::exif_payload(6);
    payload.resize(6 + 8 + 2 + 4);
    return detail::with_app1(jpeg_bytes(picture), payload);
}

// A PNG whose header announces width x height, with a few bytes of pixel
// data, far too few for that size.
inline std::string png_header_only(std::uint32_t width, std::uint32_t height)
{
    const auto crc32 = [](const std::string& bytes) {
        std::uint32_t crc = 0xffffffffu;
        for (unsigned char byte : bytes) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
        return ~crc;
    };
    const auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff)};
    };
    const auto chunk = [&](const std::string& type_and_data) {
        return be32(std::uint32_t(type_and_data.size() - 4)) + type_and_data + be32(crc32(type_and_data));
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR" + be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5)) +
           chunk("IDAT" + std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND");
}

inline void write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_png(const std::string& path, const wxImage& picture)
{
    pictureengine::to_vips_image(picture, false).write_to_file(path.c_str());
}

// A real black picture of this size (compressed to little), for sizes the
// program must refuse before decoding.
inline void write_large_black_png(const std::string& path, int width, int height)
{
    vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3))
        .cast(VIPS_FORMAT_UCHAR)
        .write_to_file(path.c_str(), vips::VImage::option()->set("compression", 1));
}

inline int quarter_at(const wxImage& picture, int x, int y)
{
    static const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    int best = -1;
    int best_distance = 3 * 60 * 60;
    for (int i = 0; i < 4; ++i) {
        const int dr = picture.GetRed(x, y) - colours[i][0];
        const int dg = picture.GetGreen(x, y) - colours[i][1];
        const int db = picture.GetBlue(x, y) - colours[i][2];
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

}
