/*
 * Turns text into a grid of QR modules through libqrencode's function table, which is opened on
 * the first call, and paints such a grid into an RGB buffer that wxImage takes over. encode_qr
 * copies the library's result into a qr_matrix and frees the library's code before it returns.
 * qr_image therefore works from the matrix alone and never calls the library.
 */
#include "platform/qrcode.h"

#include "platform/qrencodelibrary.h"
#include "platform/systemlibrary.h"

#include <qrencode.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

qr_matrix encode_qr(const std::string& text)
{
    qr_matrix out;
    const qrencode_functions* qr = nullptr;
    try {
        qr = &qrencode_library();
    } catch (const system_library_missing&) {
        return out;   // no code to show: the address stands alone
    }
    // Version 0 lets libqrencode pick the smallest version that holds the text at level M.
    QRcode* code = qr->encode_string_8bit(text.c_str(), 0, QR_ECLEVEL_M);
    if (!code)
        return out;
    out.width = code->width;
    out.dark.resize(size_t(code->width) * size_t(code->width));
    // Only the lowest bit of each library byte marks a dark module; the other bits carry the
    // library's own flags.
    for (size_t i = 0; i < out.dark.size(); ++i)
        out.dark[i] = code->data[i] & 1;
    qr->free(code);
    return out;
}

wxImage qr_image(const qr_matrix& code, int side)
{
    if (code.width <= 0)
        return {};
    const int quiet = 4;
    const int modules = code.width + 2 * quiet;
    // Example: a 25-module code with its quiet zone spans 33 modules, so side 200 gives scale 6
    // and a 198-pixel image. A side below the module count still gets one pixel per module, so the
    // image can be larger than asked.
    const int scale = std::max(1, side / modules);
    const int pixels = modules * scale;
    unsigned char* rgb = static_cast<unsigned char*>(std::malloc(size_t(pixels) * size_t(pixels) * 3));
    if (!rgb)
        return {};
    // Everything starts white, so the quiet zone and the light modules need no painting.
    std::memset(rgb, 255, size_t(pixels) * size_t(pixels) * 3);
    for (int y = 0; y < code.width; ++y)
        for (int x = 0; x < code.width; ++x) {
            if (!code.at(x, y))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                unsigned char* row = rgb + (size_t((quiet + y) * scale + dy) * size_t(pixels) + size_t((quiet + x) * scale)) * 3;
                std::memset(row, 0, size_t(scale) * 3);
            }
        }
    return wxImage(pixels, pixels, rgb);   // takes the buffer (freed with free())
}

}
