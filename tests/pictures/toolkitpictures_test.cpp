// Pictures vips does not read go to the toolkit's image handlers, which
// allocate what a header announces before reading a pixel: only formats whose
// size the loader reads from the header first, within 100 megapixels, are
// decoded; anything else is refused as unreadable.
#include "pictures/pictureops.h"

#include "picturefiles.h"
#include "platform/httprequest.h"
#include "platform/picturedecode.h"
#include "platform/picturereply.h"
#include "pictureengine/vipsimage.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace picture_files;

namespace {

std::string le16(std::uint32_t v)
{
    return {char(v & 0xff), char(v >> 8 & 0xff)};
}
std::string le32(std::uint32_t v)
{
    return le16(v & 0xffff) + le16(v >> 16);
}
std::string be16(std::uint32_t v)
{
    return {char(v >> 8 & 0xff), char(v & 0xff)};
}
std::string be32(std::uint32_t v)
{
    return be16(v >> 16) + be16(v & 0xffff);
}

// Headers with hardly anything behind them.
std::string bmp_header(std::uint32_t width, std::uint32_t height)
{
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) + le16(1) + le16(24) +
           std::string(24, '\0');
}

std::string pcx_header(std::uint32_t width, std::uint32_t height)
{
    std::string header(128, '\0');
    header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 8;   // version 5, RLE, 8 bits
    header.replace(8, 4, le16(width - 1) + le16(height - 1));
    header[65] = 3;                                               // planes
    header.replace(66, 2, le16(width));                           // bytes a line
    return header + std::string(16, '\0');
}

std::string tga_header(std::uint32_t width, std::uint32_t height)
{
    std::string header(18, '\0');
    header[2] = 2;   // true colour, uncompressed
    header.replace(12, 4, le16(width) + le16(height));
    header[16] = 24;
    header[17] = 0x20;
    return header + std::string(16, '\0');
}

// An ILBM of one bit plane over a black and white colour map.
std::string iff_picture(std::uint32_t width, std::uint32_t height, const std::string& body)
{
    const std::string bmhd = "BMHD" + be32(20) + be16(width) + be16(height) + be32(0) +
                             std::string("\x01\0\0\0", 4) + be16(0) + std::string("\x01\x01", 2) + be16(width) +
                             be16(height);
    const std::string cmap = "CMAP" + be32(6) + std::string("\0\0\0\xff\xff\xff", 6);
    const std::string chunks = bmhd + cmap + "BODY" + be32(std::uint32_t(body.size())) + body;
    return "FORM" + be32(std::uint32_t(4 + chunks.size())) + "ILBM" + chunks;
}

// An icon file (type 1) or cursor (type 2) holding one image.
std::string icon_file(int type, const std::string& image)
{
    return le16(0) + le16(type) + le16(1) + std::string("\0\0\0\0", 4) + le16(1) + le16(32) +
           le32(std::uint32_t(image.size())) + le32(6 + 16) + image;
}

// A DIB info header as an icon holds it (its height covers the mask too).
std::string icon_dib_header(std::uint32_t width, std::uint32_t height)
{
    return le32(40) + le32(width) + le32(2 * height) + le16(1) + le16(24) + std::string(24, '\0');
}

std::string saved(const wxImage& picture, wxBitmapType type)
{
    wxMemoryOutputStream out;
    if (!picture.SaveFile(out, type))
        throw std::runtime_error("the toolkit cannot write this format");
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

}

// The test files of one test, in a settings folder of its own.
struct ToolkitPictures : ::testing::Test {
    testing_support::temp_home home;
    std::string folder = home.path() + "/photos";
    ToolkitPictures()
    {
        // The handlers the program has (the BMP one comes with its
        // application object), each once.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
            wxImage::AddHandler(new wxBMPHandler);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PCX))
            wxInitAllImageHandlers();
        fs::create_directories(folder);
    }
    wxString put(const std::string& name, const std::string& bytes) const
    {
        write(folder + "/" + name, bytes);
        return wxString(folder + "/" + name);
    }
};

TEST_F(ToolkitPictures, HeadersAnnouncingMoreThan100MegapixelsAreNeverDecoded)
{
    // 20000 x 20000: within what each handler accepts, 1.2 GB of pixels.
    const std::uint32_t n = 20000;
    const std::string p6 = "P6\n# a comment\n" + std::to_string(n) + " " + std::to_string(n) + "\n255\n";
    const struct {
        const char* name;
        std::string bytes;
    } table[] = {
        {"huge.bmp", bmp_header(n, n)},
        {"huge.pcx", pcx_header(n, n)},
        {"huge.tga", tga_header(n, n)},
        {"huge.ppm", p6 + std::string(16, '\0')},
        // The toolkit skips the rest of the magic number's line.
        {"second line.ppm", "P6 1 1 255\n" + std::to_string(n) + " " + std::to_string(n) + "\n255\n" +
                                std::string(16, '\0')},
        {"huge.iff", iff_picture(n, n, std::string(16, '\0'))},
        {"huge png.ico", icon_file(1, png_header_only(n, n))},
        {"huge dib.cur", icon_file(2, icon_dib_header(n, n))},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const wxString path = put(row.name, row.bytes);
        EXPECT_FALSE(load_picture(path).IsOk());
        EXPECT_FALSE(load_stored_picture(path).IsOk());
        EXPECT_EQ(check_added_picture(path, 0, 0).problem, "it has more than 100 megapixels");
        std::string error;
        EXPECT_FALSE(rotate_picture_file(path, true, &error));
        EXPECT_EQ(read(std::string(path.utf8_str())), row.bytes);
    }
}

TEST_F(ToolkitPictures, PicturesOfASaneSizeStillLoad)
{
    const wxImage picture = quarters(40, 20);
    const struct {
        const char* name;
        std::string bytes;
        wxSize size;
    } table[] = {
        {"a.bmp", saved(picture, wxBITMAP_TYPE_BMP), {40, 20}},
        {"a.pcx", saved(picture, wxBITMAP_TYPE_PCX), {40, 20}},
        {"a.tga", saved(picture, wxBITMAP_TYPE_TGA), {40, 20}},
        {"a.ppm", saved(picture, wxBITMAP_TYPE_PNM), {40, 20}},
        {"a.ico", saved(picture, wxBITMAP_TYPE_ICO), {40, 20}},
        {"a.cur", saved(picture, wxBITMAP_TYPE_CUR), {40, 20}},
        // Stored as a PNG inside the icon.
        {"big.ico", saved(quarters(200, 150), wxBITMAP_TYPE_ICO), {200, 150}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const wxString path = put(row.name, row.bytes);
        const wxImage loaded = load_picture(path);
        ASSERT_EQ(loaded.GetSize(), row.size);
        EXPECT_EQ(quarter_at(loaded, 0, 0), 0);
        EXPECT_EQ(quarter_at(loaded, row.size.x - 1, row.size.y - 1), 3);
        const added_picture added = check_added_picture(path, 0, 0);
        EXPECT_EQ(added.problem, "");
        EXPECT_EQ(added.thumbnail.GetSize(), wxSize(90, 60));
    }
    // Formats the toolkit reads but does not write, by hand: an ASCII pixmap
    // with a comment, and a 4 x 2 ILBM whose first row is white, black,
    // white, black.
    const wxImage ascii = load_picture(put("ascii.ppm", "P3\n# two pixels\n2 1\n255\n255 0 0 0 0 255\n"));
    ASSERT_EQ(ascii.GetSize(), wxSize(2, 1));
    EXPECT_EQ(ascii.GetRed(0, 0), 255);
    EXPECT_EQ(ascii.GetBlue(1, 0), 255);
    const wxImage ilbm = load_picture(put("a.iff", iff_picture(4, 2, std::string("\xa0\0\x50\0", 4))));
    ASSERT_EQ(ilbm.GetSize(), wxSize(4, 2));
    EXPECT_EQ(ilbm.GetRed(0, 0), 255);
    EXPECT_EQ(ilbm.GetGreen(2, 0), 255);
}

// A picture the caller knows the format of (a part picture is a BMP) skips
// asking vips's loaders, not the header's check: a header of another format
// or one announcing too many pixels is refused before a pixel is decoded.
TEST_F(ToolkitPictures, APictureReadAsItsKnownFormatKeepsTheHeaderCheck)
{
    const wxImage picture = quarters(40, 20);
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } table[] = {
        {"a.bmp", saved(picture, wxBITMAP_TYPE_BMP), ""},
        {"huge.bmp", bmp_header(20000, 20000), "it has more than 100 megapixels"},
        {"a pcx.bmp", saved(picture, wxBITMAP_TYPE_PCX), "it cannot be read as a picture"},
        {"a png.bmp", png_header_only(40, 20), "it cannot be read as a picture"},
        {"text.bmp", "BM and then no picture", "it cannot be read as a picture"},
        {"empty.bmp", "", "it cannot be read as a picture"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const wxString path = put(row.name, row.bytes);
        std::string problem;
        const wxImage decoded = platform::decode_toolkit_picture(path.utf8_string(), wxBITMAP_TYPE_BMP, &problem);
        EXPECT_EQ(problem, row.problem);
        ASSERT_EQ(decoded.IsOk(), !*row.problem);
        if (decoded.IsOk()) {
            EXPECT_EQ(decoded.GetSize(), wxSize(40, 20));
            EXPECT_EQ(quarter_at(decoded, 0, 0), 0);
            EXPECT_EQ(quarter_at(decoded, 39, 19), 3);
        }
    }
}

TEST_F(ToolkitPictures, FormatsWhoseSizeTheLoaderCannotReadAreRefused)
{
    // An animated cursor of one frame.
    const std::string icon = saved(quarters(40, 20), wxBITMAP_TYPE_ICO);
    const std::string anih = "anih" + le32(36) + le32(36) + le32(1) + le32(1) + le32(0) + le32(0) + le32(0) +
                             le32(0) + le32(10) + le32(1);
    const std::string frames = "LIST" + le32(std::uint32_t(4 + 8 + icon.size())) + "fram" + "icon" +
                               le32(std::uint32_t(icon.size())) + icon;
    const std::string ani = "RIFF" + le32(std::uint32_t(4 + anih.size() + frames.size())) + "ACON" + anih + frames;
    const struct {
        const char* name;
        std::string bytes;
        bool picture;   // one the toolkit's handlers would decode
    } table[] = {
        {"a.xpm", saved(quarters(40, 20), wxBITMAP_TYPE_XPM), true},
        {"a.ani", ani, true},
        {"text.tga", "neither a picture nor anything else", false},
        {"short.pcx", std::string("\x0a\x05\x01\x08", 4), false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const wxString path = put(row.name, row.bytes);
        if (row.picture) {
            wxLogNull quiet;
            ASSERT_TRUE(wxImage().LoadFile(path, wxBITMAP_TYPE_ANY));
        }
        EXPECT_FALSE(load_picture(path).IsOk());
        EXPECT_EQ(check_added_picture(path, 0, 0).problem, "it cannot be read as a picture");
    }
}

// A header whose fields the toolkit divides by once ended the program: a PNM
// without its largest sample value or with one it keeps as 0, an ILBM of no
// width or of no bit planes. Such a file is no picture, wherever it comes
// from; one of many planes, whose colour map alone would take megabytes,
// neither.
TEST_F(ToolkitPictures, AHeaderTheToolkitWouldDivideByNothingIsRefused)
{
    const auto with_planes = [](std::string ilbm, char planes) {
        ilbm[28] = planes;   // FORM, its length, ILBM, BMHD, its length, then 8 bytes
        return ilbm;
    };
    const std::string body(16, '\x55');
    const struct {
        const char* name;
        std::string bytes;
    } table[] = {
        {"P6 without largest value", "P6\n1 1\n"},
        {"P5 without largest value", "P5\n2 2\n"},
        {"P2 without largest value", "P2\n1 1\n"},
        {"P3 without largest value", "P3\n1 1\n"},
        {"P6 ended after the height", "P6\n1 1 "},
        {"P6 largest value 0", "P6\n1 1\n0\n\x01\x02\x03"},
        {"P3 largest value 0", "P3\n1 1\n0\n1 2 3\n"},
        {"P2 largest value 00", "P2\n1 1\n00 7\n"},
        {"P6 largest value 65536 (0 in 16 bits)", "P6\n1 1\n65536\n\x01\x02\x03"},
        {"ILBM of no width", iff_picture(0, 2, body)},
        {"ILBM of no bit planes", with_planes(iff_picture(4, 2, body), 0)},
        {"ILBM of 20 bit planes", with_planes(iff_picture(4, 2, body), 20)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const wxString path = put("broken.pic", row.bytes);
        EXPECT_FALSE(load_picture(path).IsOk());
        EXPECT_EQ(platform::whole_picture_problem(path.utf8_string()), "it cannot be read as a picture");
        EXPECT_EQ(platform::whole_picture_bytes_problem(row.bytes, platform::maker_picture_formats),
                  "it cannot be read as a picture");
    }
    // With a largest value other than 255 the samples are scaled by it; an
    // ILBM of 24 planes is a picture too.
    const wxImage scaled = load_picture(put("scaled.pgm", "P2\n2 1\n15\n15 0\n"));
    ASSERT_EQ(scaled.GetSize(), wxSize(2, 1));
    EXPECT_EQ(scaled.GetRed(0, 0), 255);
    EXPECT_EQ(scaled.GetRed(1, 0), 0);
    EXPECT_TRUE(load_picture(put("deep.iff", with_planes(iff_picture(16, 1, std::string(48, '\xff')), 24))).IsOk());
}

// Each picture door takes the formats its server sends and refuses every
// other one by its header, saying which it takes.
TEST_F(ToolkitPictures, APictureDoorTakesOnlyTheFormatsOfItsServer)
{
    pictureengine::start_vips();
    const wxImage picture = quarters(40, 20);
    const auto vips_bytes = [](const wxImage& image, const char* suffix) {
        const vips::VImage v = pictureengine::to_vips_image(image, false);
        void* buffer = nullptr;
        size_t size = 0;
        v.write_to_buffer(suffix, &buffer, &size);
        std::string bytes(static_cast<const char*>(buffer), size);
        g_free(buffer);
        return bytes;
    };
    const std::string jpeg = jpeg_bytes(picture), png = png_bytes(picture), bmp = saved(picture, wxBITMAP_TYPE_BMP);
    const std::string webp = vips_bytes(picture, ".webp"), gif = vips_bytes(picture, ".gif");
    const std::string others[] = {saved(picture, wxBITMAP_TYPE_PNM), saved(picture, wxBITMAP_TYPE_PCX),
                                  saved(picture, wxBITMAP_TYPE_TGA), saved(picture, wxBITMAP_TYPE_ICO),
                                  vips_bytes(picture, ".tif")};
    const struct {
        const char* door;
        platform::picture_formats formats;
        std::vector<std::string> taken;
        std::vector<std::string> refused;
        const char* words;
    } doors[] = {
        {"maker", platform::maker_picture_formats, {jpeg, png, bmp}, {webp, gif}, "it is not a JPEG, PNG or BMP picture"},
        {"eBay", platform::ebay_picture_formats, {jpeg, png, webp, gif}, {bmp},
         "it is not a JPEG, PNG, WebP or GIF picture"},
        {"camera", platform::camera_picture_formats, {jpeg}, {png, webp, gif, bmp}, "it is not a JPEG picture"},
    };
    for (const auto& d : doors) {
        SCOPED_TRACE(d.door);
        HttpRequest request("127.0.0.1", "/picture", true);
        platform::expect_picture(request, d.formats);
        for (const auto& bytes : d.taken)
            EXPECT_EQ(request.door(200, bytes), "") << bytes.substr(0, 4);
        auto refused = d.refused;
        refused.insert(refused.end(), std::begin(others), std::end(others));
        for (const auto& bytes : refused)
            EXPECT_EQ(request.door(200, bytes), std::string("the answer is no picture: ") + d.words) << bytes.substr(0, 4);
        EXPECT_EQ(request.door(404, jpeg), "it does not know what was asked for");
    }
}
