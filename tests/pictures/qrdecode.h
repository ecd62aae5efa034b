#pragma once
// Reads a QR code back from a picture with zbar, as a phone would.
#include <wx/image.h>
#include <zbar.h>

#include <string>
#include <vector>

namespace testing_support {

// The text of the first QR code found in the picture; empty when none.
inline std::string decode_qr(const wxImage& image)
{
    using namespace zbar;
    if (!image.IsOk())
        return {};
    const int w = image.GetWidth(), h = image.GetHeight();
    std::vector<unsigned char> grey(size_t(w) * size_t(h));
    const unsigned char* rgb = image.GetData();
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<unsigned char>((rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3);
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* frame = zbar_image_create();
    zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(frame, unsigned(w), unsigned(h));
    zbar_image_set_data(frame, grey.data(), grey.size(), nullptr);
    std::string text;
    if (zbar_scan_image(scanner, frame) > 0) {
        const zbar_symbol_t* symbol = zbar_image_first_symbol(frame);
        if (symbol)
            text.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
    }
    zbar_image_destroy(frame);
    zbar_image_scanner_destroy(scanner);
    return text;
}

}
