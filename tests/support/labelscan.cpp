/*
 * Turns PNG bytes, or the first page of a PDF drawn through poppler and cairo, into an 8-bit grey
 * picture, so that tests can measure dark pixels in a box or run zbar over it for barcodes. It
 * also reads the text and size of a PDF's first page. Both picture paths end in grey_from_surface,
 * which reads 32-bit pixels with red, green and blue in the low three bytes. Each PDF helper opens
 * the document anew through open_pdf, which throws when poppler cannot read the bytes, and
 * releases the page and document before it returns.
 */
#include "support/labelscan.h"

#include <cairo.h>
#include <poppler.h>
#include <zbar.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace zbar;   // the C interface lives in this namespace when read from C++

namespace testing_support {

namespace {

// A cursor into the PNG bytes for cairo's stream callback; bytes is borrowed and must outlive the
// read.
struct reader {
    const std::string* bytes;
    size_t at = 0;
};

cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* r = static_cast<reader*>(closure);
    // Cairo asks for an exact length, so fewer bytes left than asked means a truncated PNG; the
    // read error makes cairo_surface_status fail. at only ever grows by lengths already checked,
    // so the subtraction cannot wrap.
    if (r->bytes->size() - r->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::copy_n(r->bytes->data() + r->at, length, data);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

grey_picture grey_from_surface(cairo_surface_t* surface)
{
    // Pending drawing must reach the pixel data before it is read.
    cairo_surface_flush(surface);
    grey_picture g;
    g.width = cairo_image_surface_get_width(surface);
    g.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    g.pixels.resize(size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y) {
        // Rows lie stride bytes apart, which can be more than width * 4, so each row is found by
        // stride.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < g.width; ++x) {
            const uint32_t p = row[x];
            const unsigned r = (p >> 16) & 0xff, gr = (p >> 8) & 0xff, b = p & 0xff;
            // A 30/59/11 percent weighting with integer division: pure red (255, 0, 0) gives 255 *
            // 30 / 100 = 76, and white gives 255.
            g.pixels[size_t(y) * g.width + x] = static_cast<unsigned char>((r * 30 + gr * 59 + b * 11) / 100);
        }
    }
    return g;
}

PopplerDocument* open_pdf(const std::string& pdf)
{
    GError* err = nullptr;
    GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
    PopplerDocument* doc = poppler_document_new_from_bytes(bytes, nullptr, &err);
    g_bytes_unref(bytes);
    if (!doc) {
        // The text is copied before the error is freed, so the exception keeps it.
        std::string message = err ? err->message : "unknown";
        if (err)
            g_error_free(err);
        throw std::runtime_error("not a PDF: " + message);
    }
    return doc;
}

}

double grey_picture::dark_share(int x, int y, int w, int h) const
{
    int dark = 0, all = 0;
    // The box is clipped to the picture, and pixels outside it are not counted. A box wholly
    // outside leaves all at 0, which gives 0 rather than a division by zero.
    for (int row = std::max(0, y); row < std::min(height, y + h); ++row) {
        for (int col = std::max(0, x); col < std::min(width, x + w); ++col) {
            ++all;
            // 128 and above count as light.
            if (pixels[size_t(row) * width + col] < 128)
                ++dark;
        }
    }
    return all ? double(dark) / all : 0;
}

double grey_picture::dark_share_mm(double dpi, double x, double y, double w, double h) const
{
    // Pixels per millimetre: at 300 dpi k is 11.811, so a 10 mm edge becomes lround(118.11) = 118
    // pixels.
    const double k = dpi / 25.4;
    return dark_share(int(std::lround(x * k)), int(std::lround(y * k)), int(std::lround(w * k)),
                      int(std::lround(h * k)));
}

grey_picture grey_from_png(const std::string& png)
{
    reader r{&png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read_bytes, &r);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("not a PNG picture");
    }
    grey_picture g = grey_from_surface(surface);
    cairo_surface_destroy(surface);
    return g;
}

grey_picture grey_from_pdf(const std::string& pdf, double dpi)
{
    PopplerDocument* doc = open_pdf(pdf);
    PopplerPage* page = poppler_document_get_page(doc, 0);
    double w = 0, h = 0;
    poppler_page_get_size(page, &w, &h);
    // Page sizes are in points (1/72 inch): a 612-point width at 150 dpi gives 612 * 150 / 72 =
    // 1275 pixels.
    const double scale = dpi / 72.0;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(std::lround(w * scale)), int(std::lround(h * scale)));
    cairo_t* cr = cairo_create(surface);
    // The white is painted before scaling and covers the whole surface, so that places the page
    // leaves bare count as light in dark_share.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    poppler_page_render_for_printing(page, cr);
    // The context is ended before the pixels are read.
    cairo_destroy(cr);
    grey_picture g = grey_from_surface(surface);
    cairo_surface_destroy(surface);
    g_object_unref(page);
    g_object_unref(doc);
    return g;
}

std::vector<scanned_code> scan_codes(const grey_picture& picture)
{
    std::vector<scanned_code> found;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // ZBAR_NONE applies the setting to every symbology, so all are enabled.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    // Y800 is one grey byte per pixel, which matches pixels row by row.
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(picture.width), unsigned(picture.height));
    // No cleanup handler is given: zbar borrows the vector's buffer, which picture must keep alive
    // until the image is destroyed below.
    zbar_image_set_data(image, picture.pixels.data(), picture.pixels.size(), nullptr);
    zbar_scan_image(scanner, image);
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
        found.push_back({zbar_get_symbol_name(zbar_symbol_get_type(s)), zbar_symbol_get_data(s)});
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

std::string pdf_text(const std::string& pdf)
{
    PopplerDocument* doc = open_pdf(pdf);
    PopplerPage* page = poppler_document_get_page(doc, 0);
    char* text = poppler_page_get_text(page);
    // A null text gives an empty string.
    std::string out = text ? text : "";
    g_free(text);
    g_object_unref(page);
    g_object_unref(doc);
    return out;
}

void pdf_page_size(const std::string& pdf, double& width, double& height)
{
    PopplerDocument* doc = open_pdf(pdf);
    PopplerPage* page = poppler_document_get_page(doc, 0);
    poppler_page_get_size(page, &width, &height);
    g_object_unref(page);
    g_object_unref(doc);
}

}
