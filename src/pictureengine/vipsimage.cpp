#include "pictureengine/vipsimage.h"

#include "platform/asciitext.h"

#include "platform/replacefile.h"

#include <glib.h>
#include <vips/vector.h>
#include <vips/vips.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace pictureengine {

using namespace platform;

void start_vips()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("partwright"))
            vips_error_clear();
        vips_leak_set(FALSE);
        // Pictures come from phones and cameras on the network: the loaders
        // and savers vips marks untrusted (ImageMagick and the like) stay
        // off; the toolkit's handlers read and write those formats.
        vips_block_untrusted_set(TRUE);
        // Pictures are rewritten in place: a cached decode by file name
        // would show the old pixels.
        vips_cache_set_max(0);
        // With nothing cached, each resize builds its vector code anew, and
        // the vector library's code memory is not safe to allocate from the
        // several threads that decode and prepare pictures at once (a
        // crash seen in the upload's preparation): vips's plain C paths do
        // the same work.
        vips_vector_set_enabled(FALSE);
    });
}

std::optional<vips::VImage> open_vips_picture(const std::string& path, bool sequential)
{
    const char* loader = vips_trusted_loader(path);
    if (!loader)
        return std::nullopt;
    try {
        auto* options = vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_NONE);
        if (sequential)
            options->set("access", VIPS_ACCESS_SEQUENTIAL);
        vips::VImage image;
        vips::VImage::call(loader, options->set("filename", path.c_str())->set("out", &image));
        return image;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

wxImage to_wx_image(const vips::VImage& source)
{
    vips::VImage image = source;
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR
        || image.bands() < 3)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() > 4)
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    const int width = image.width();
    const int height = image.height();
    size_t size = 0;
    auto* pixels = static_cast<unsigned char*>(image.write_to_memory(&size));
    const size_t count = size_t(width) * size_t(height);
    if (image.bands() == 3) {
        // g_malloc is malloc, so the buffer is the image's own (freed with free()).
        return wxImage(width, height, pixels, false);
    }
    auto* rgb = static_cast<unsigned char*>(std::malloc(count * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(count));
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(rgb + i * 3, pixels + i * 4, 3);
        alpha[i] = pixels[i * 4 + 3];
    }
    g_free(pixels);
    wxImage result(width, height, rgb, false);
    result.SetAlpha(alpha, false);
    return result;
}

vips::VImage to_vips_image(const wxImage& image, bool mask_as_alpha)
{
    start_vips();
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const size_t count = size_t(width) * size_t(height);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    const bool masked = mask_as_alpha && image.HasMask();
    const int bands = alpha || masked ? 4 : 3;
    const size_t size = count * bands;
    auto* pixels = static_cast<unsigned char*>(g_malloc(size ? size : 1));
    if (bands == 3) {
        std::memcpy(pixels, rgb, size);
    } else {
        const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* p = rgb + i * 3;
            unsigned char a = alpha ? alpha[i] : 255;
            if (masked && p[0] == mr && p[1] == mg && p[2] == mb)
                a = 0;
            std::memcpy(pixels + i * 4, p, 3);
            pixels[i * 4 + 3] = a;
        }
    }
    vips::VImage result = vips::VImage::new_from_memory_steal(pixels, size, width, height, bands, VIPS_FORMAT_UCHAR);
    return result.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

namespace {

// Whether vips has the named operation and it is not one of the untrusted
// ones it blocks (null: none found).
bool vips_trusted_operation(const char* name)
{
    if (!name) {
        vips_error_clear();
        return false;
    }
    const GType type = g_type_from_name(name);
    if (!type)
        return false;
    auto* operation = static_cast<VipsOperationClass*>(g_type_class_ref(type));
    const bool trusted = !(operation->flags & VIPS_OPERATION_UNTRUSTED);
    g_type_class_unref(operation);
    return trusted;
}

// For vips_foreign_map: the loader class when it is a trusted file loader
// that recognises the file (a), else null so that the next one is asked.
void* vips_trusted_loader_match(void* item, void* a, void*)
{
    auto* load = static_cast<VipsForeignLoadClass*>(item);
    const auto* operation = reinterpret_cast<const VipsOperationClass*>(item);
    if (operation->flags & (VIPS_OPERATION_UNTRUSTED | VIPS_OPERATION_BLOCKED) || !load->is_a)
        return nullptr;
    const std::string_view nickname = reinterpret_cast<const VipsObjectClass*>(item)->nickname;
    if (nickname.ends_with("_buffer") || nickname.ends_with("_source"))
        return nullptr;
    return load->is_a(static_cast<const char*>(a)) ? item : nullptr;
}

} // namespace

const char* vips_trusted_loader(const std::string& path)
{
    start_vips();
    // vips_foreign_find_load would ask every loader, the blocked ones too
    // (the slide reader opens each file as a database to look), and may
    // answer with one of those.
    void* found = vips_foreign_map("VipsForeignLoad", vips_trusted_loader_match,
                                   const_cast<char*>(path.c_str()), nullptr);
    vips_error_clear();
    return found ? G_OBJECT_CLASS_NAME(found) : nullptr;
}

bool vips_saves(const std::string& path)
{
    start_vips();
    return vips_trusted_operation(vips_foreign_find_save(path.c_str()));
}

bool vips_loads(const std::string& path)
{
    return vips_trusted_loader(path) != nullptr;
}

namespace {

// Whether the saver for this file name takes a quality ("Q": JPEG, WebP,
// HEIF, JPEG 2000).
bool saver_takes_quality(const std::string& path)
{
    const char* saver = vips_foreign_find_save(path.c_str());
    if (!saver) {
        vips_error_clear();
        return false;
    }
    const std::string name = saver;
    for (const char* kind : {"Jpeg", "Webp", "Heif", "Jp2k"})
        if (name.find(kind) != std::string::npos)
            return true;
    return false;
}

}

vips::VImage in_srgb(const vips::VImage& image)
{
    if (!image.get_typeof(VIPS_META_ICC_NAME))
        return image;
    try {
        vips::VImage converted = image.icc_transform("srgb", vips::VImage::option()->set("embedded", true)).copy();
        converted.remove(VIPS_META_ICC_NAME);
        return converted;
    } catch (const vips::VError&) {
        vips_error_clear();
        return image;
    }
}

namespace {

// The picture written to `path` in the format of its extension.
bool write_picture_file(const vips::VImage& image, const std::string& path, std::string* error)
{
    if (vips_saves(path)) {
        try {
            auto* options = vips::VImage::option()->set("strip", true);
            if (saver_takes_quality(path))
                options->set("Q", saved_picture_quality);
            image.write_to_file(path.c_str(), options);
            return true;
        } catch (const vips::VError& e) {
            set_error(error, e.what());
            vips_error_clear();
            return false;
        }
    }
    // Formats vips does not write (BMP, PCX, ...) go through wxImage.
    wxImage picture;
    try {
        picture = to_wx_image(image);
    } catch (const vips::VError&) {
        vips_error_clear();
        return false;
    }
    wxLogNull quiet;
    picture.SetOption(wxIMAGE_OPTION_QUALITY, saved_picture_quality);
    return picture.IsOk() && picture.SaveFile(wxString::FromUTF8(path));
}

}

bool save_vips_picture(const vips::VImage& source, const std::string& path, std::string* error)
{
    const vips::VImage image = in_srgb(source);
    return replace_file(path, [&](const std::string& temp) { return write_picture_file(image, temp, error); }, error);
}

bool write_vips_copy(const vips::VImage& source, const std::string& path, std::string* error)
{
    if (write_picture_file(in_srgb(source), path, error))
        return true;
    std::remove(path.c_str());
    return false;
}

}
