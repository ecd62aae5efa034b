#include "settings/historythumbnails.h"

#include "platform/guarded.h"
#include "platform/picturedecode.h"

#include <wx/log.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

// A decoded row picture as plain bytes: wxImage shares its data without
// thread-safe counting, so the cache never hands one out.
struct history_thumbnail_pixels {
    long long mtime_ns = 0;
    long long size = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> alpha;   // empty without alpha
};

using history_thumbnail_cache = guarded<std::map<std::string, history_thumbnail_pixels>>;

history_thumbnail_cache& history_thumbnails()
{
    static auto* cache = new history_thumbnail_cache;   // never destroyed: decodes may end after exit
    return *cache;
}

wxImage decode_history_thumbnail(const std::string& path)
{
    // Stretched to the row's picture, upright; a picture that is gone or
    // refused leaves it empty.
    platform::picture_reading how;
    how.size = wxSize(history_thumbnail_width, history_thumbnail_height);
    return platform::decode_picture(path, how);
}

history_thumbnail_pixels history_pixels_of(const wxImage& image)
{
    history_thumbnail_pixels p;
    p.width = image.GetWidth();
    p.height = image.GetHeight();
    const size_t count = size_t(p.width) * size_t(p.height);
    p.rgb.assign(image.GetData(), image.GetData() + count * 3);
    if (image.HasAlpha())
        p.alpha.assign(image.GetAlpha(), image.GetAlpha() + count);
    return p;
}

wxImage history_image_of(const history_thumbnail_pixels& p)
{
    if (p.width <= 0 || p.height <= 0)
        return wxImage();
    const size_t count = size_t(p.width) * size_t(p.height);
    auto* rgb = static_cast<unsigned char*>(std::malloc(count * 3));
    std::memcpy(rgb, p.rgb.data(), count * 3);
    wxImage image(p.width, p.height, rgb, false);
    if (!p.alpha.empty()) {
        auto* alpha = static_cast<unsigned char*>(std::malloc(count));
        std::memcpy(alpha, p.alpha.data(), count);
        image.SetAlpha(alpha, false);
    }
    return image;
}

}

wxImage history_thumbnail(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return wxImage();
    const long long mtime_ns = (long long)info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    const long long size = info.st_size;
    history_thumbnail_cache& cache = history_thumbnails();
    {
        auto files = cache.locked();
        auto found = files->find(path);
        if (found != files->end() && found->second.mtime_ns == mtime_ns && found->second.size == size)
            return history_image_of(found->second);
    }
    // Decoded without the lock: other rows' pictures are not held up.
    const wxImage decoded = decode_history_thumbnail(path);
    history_thumbnail_pixels pixels = decoded.IsOk() ? history_pixels_of(decoded) : history_thumbnail_pixels{};
    pixels.mtime_ns = mtime_ns;
    pixels.size = size;
    (*cache.locked())[path] = pixels;
    return history_image_of(pixels);
}
