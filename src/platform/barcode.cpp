/*
 * Turns text into the dark rectangles of a Code 128 or QR symbol. It loads libzint's function
 * table, sets up a zint symbol, and has the library encode the text into its vector form. It then
 * copies out the rectangles in the two chosen colours. A failure at any step becomes a
 * label::error titled "Barcode error".
 */
#include "platform/barcode.h"

#include "platform/labelfile.h"
#include "platform/systemlibrary.h"
#include "platform/zintlibrary.h"

#include <zint.h>

#include <memory>

namespace label {

namespace {

// Only system_library_missing is turned into a label::error here, so callers of encode_barcode
// catch one exception type for a missing library; any other exception passes through unchanged.
const platform::zint_functions& zint()
{
    try {
        return platform::zint_library();
    } catch (const platform::system_library_missing& missing) {
        throw error(std::string("The barcode library is missing: ") + missing.what(), "Barcode error");
    }
}

}

symbol encode_barcode(std::string_view symbology, std::string_view data)
{
    if (data.empty())
        throw error("There is nothing to encode in the barcode.", "Barcode error");
    const platform::zint_functions& z = zint();
    // The library's own destroy frees the symbol on every way out of this function, the throws
    // below included.
    std::unique_ptr<zint_symbol, decltype(z.destroy)> s(z.create(), z.destroy);
    if (!s)
        throw error("Out of memory.", "Barcode error");
    // Any symbology other than "qr" gives Code 128, so "code128" and unknown names encode the same
    // way.
    s->symbology = symbology == "qr" ? BARCODE_QRCODE : BARCODE_CODE128;
    s->input_mode = UNICODE_MODE;
    s->show_hrt = 0;
    if (s->symbology == BARCODE_CODE128)
        s->whitespace_width = 10;
    else
        s->whitespace_width = 4, s->whitespace_height = 4;
    const int rc = z.encode_and_buffer_vector(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                              static_cast<int>(data.size()), 0);
    // Results at or above ZINT_ERROR are failures; lower non-zero results are warnings and still
    // yield a symbol.
    if (rc >= ZINT_ERROR || !s->vector)
        throw error("Cannot encode \"" + std::string(data) + "\" as a barcode: " + s->errtxt, "Barcode error");
    symbol out;
    out.width = s->vector->width;
    out.height = s->vector->height;
    // The rectangles form a list ending in null; only those of the two listed colours become bars,
    // and the rest are dropped.
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        if (r->colour == -1 || r->colour == 7)   // foreground or black
            out.bars.push_back({r->x, r->y, r->width, r->height});
    }
    return out;
}

}
