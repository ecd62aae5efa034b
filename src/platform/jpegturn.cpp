/*
 * Turns a JPEG upright without loss using libjpeg-turbo. The EXIF orientation picks a transform,
 * and the file is read whole and checked. The header then decides whether the colour space allows
 * the turn, and tjTransform makes a new compressed buffer. That buffer is written to the target
 * file, which is removed when writing fails.
 */
#include "platform/jpegturn.h"

#include <turbojpeg.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace platform {

namespace {

// The transform that makes a picture of this EXIF orientation upright;
// -1 for none.
int upright_transform(int orientation)
{
    // Orientation 1 (already upright) and anything outside 2 to 8 give -1.
    switch (orientation) {
    case 2: return TJXOP_HFLIP;
    case 3: return TJXOP_ROT180;
    case 4: return TJXOP_VFLIP;
    case 5: return TJXOP_TRANSPOSE;
    case 6: return TJXOP_ROT90;
    case 7: return TJXOP_TRANSVERSE;
    case 8: return TJXOP_ROT270;
    default: return -1;
    }
}

struct handle_closer {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct buffer_freer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

}

bool turn_jpeg_upright(const std::string& source, int orientation, const std::string& target)
{
    const int op = upright_transform(orientation);
    if (op < 0)
        return false;
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    const std::vector<unsigned char> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A JPEG starts with the bytes FF D8, so a file shorter than four bytes or without them is
    // refused before libjpeg-turbo sees it.
    if (jpeg.size() < 4 || jpeg[0] != 0xff || jpeg[1] != 0xd8)
        return false;

    const std::unique_ptr<void, handle_closer> handle(tjInitTransform());
    if (!handle)
        return false;
    int width = 0, height = 0, subsampling = 0, colours = 0;
    if (tjDecompressHeader3(handle.get(), jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colours) != 0)
        return false;
    // CMYK pictures are converted to RGB by the decode.
    if (colours != TJCS_YCbCr && colours != TJCS_GRAY && colours != TJCS_RGB)
        return false;

    tjtransform transform{};
    transform.op = op;
    // Refused rather than cut when an edge's partial blocks would move: the
    // upright picture keeps every pixel.
    transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    unsigned char* turned = nullptr;
    unsigned long turned_size = 0;
    const int failed = tjTransform(handle.get(), jpeg.data(), jpeg.size(), 1, &turned, &turned_size, &transform,
                                   TJFLAG_STOPONWARNING);
    // The buffer is taken into ownership before the failure check, so a buffer left by a failed
    // transform is freed too.
    const std::unique_ptr<unsigned char, buffer_freer> owned(turned);
    if (failed != 0 || !turned || turned_size == 0)
        return false;

    bool written = false;
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        written = out && out.write(reinterpret_cast<const char*>(turned), std::streamsize(turned_size)) && out.flush();
    }
    // A partly written target is removed, so a false result leaves no file behind.
    if (!written)
        std::remove(target.c_str());
    return written;
}

}
