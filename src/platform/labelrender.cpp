/*
 * Draws label documents with cairo, using pango for text, and turns the drawing into PDF or PNG
 * bytes. draw walks the objects in file order and converts each box from millimetres to points. It
 * hands the box to the drawer for the object's kind, with a black source inside a save/restore
 * pair. render_pdf and render_png each make their own surface whose output goes through
 * append_bytes into a std::string, then call draw and check cairo's status. Picture bytes are fed
 * to cairo from memory through read_png_bytes.
 */
#include "platform/labelrender.h"

#include "platform/barcode.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace label {

namespace {

// 72 points per inch divided by 25.4 mm per inch; a 102 mm label is about 289.1 points wide.
constexpr double points_per_mm = 72.0 / 25.4;

struct png_reader {
    std::string_view bytes;
    size_t at = 0;
};

// cairo asks for exactly length bytes. A truncated PNG fails with a read error instead of decoding
// partly, and at never passes the size, so the subtraction cannot wrap.
cairo_status_t read_png_bytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* r = static_cast<png_reader*>(closure);
    if (r->bytes.size() - r->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::copy_n(r->bytes.data() + r->at, length, data);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct surface_deleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct context_deleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using surface_ptr = std::unique_ptr<cairo_surface_t, surface_deleter>;
using context_ptr = std::unique_ptr<cairo_t, context_deleter>;

// A picture that is not a readable PNG draws nothing.
void draw_graphic(const object& o, cairo_t* cr, double x, double y, double w, double h)
{
    if (o.picture.empty())
        return;
    png_reader reader{o.picture};
    surface_ptr picture(cairo_image_surface_create_from_png_stream(read_png_bytes, &reader));
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
        return;
    const int pw = cairo_image_surface_get_width(picture.get());
    const int ph = cairo_image_surface_get_height(picture.get());
    if (pw <= 0 || ph <= 0)
        return;
    const double scale = std::min(w / pw, h / ph);
    cairo_save(cr);
    cairo_translate(cr, x + (w - pw * scale) / 2, y + (h - ph * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The text at its size, shrunk step by step until it fits its box.
void draw_text(const object& o, cairo_t* cr, double x, double y, double w, double h)
{
    if (o.text.empty())
        return;
    const std::string text = o.prefix + o.text;
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(pango_cairo_create_layout(cr), g_object_unref);
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    // A wrapped text is measured at its box's width; a single line at its own.
    pango_layout_set_width(layout.get(), o.wrap ? static_cast<int>(w * PANGO_SCALE) : -1);
    pango_layout_set_alignment(layout.get(), o.align == alignment::centre ? PANGO_ALIGN_CENTER
                                             : o.align == alignment::right ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
    if (o.wrap)
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> font(
        pango_font_description_from_string(o.font.c_str()), pango_font_description_free);
    pango_font_description_set_weight(font.get(), o.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    for (double size = o.size;; size *= 0.92) {
        pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
        pango_layout_set_font_description(layout.get(), font.get());
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
        // Wrapped text always fits its width, so for it only the height can force a smaller size.
        const bool too_wide = !o.wrap && logical.width > w;
        const bool too_high = logical.height > h;
        if ((!too_wide && !too_high) || size < 4)
            break;
    }
    if (!o.wrap) {
        // After sizing, a single line gets the box width so that whatever still overflows at the
        // smallest size ends in an ellipsis. Wrapped text taller than the box is cut by the clip
        // below.
        pango_layout_set_width(layout.get(), static_cast<int>(w * PANGO_SCALE));
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

// Code 128 fills its box; a QR code keeps its squares and is centred.
void draw_barcode(const object& o, cairo_t* cr, double x, double y, double w, double h)
{
    if (o.text.empty())
        return;
    const symbol s = encode_barcode(o.symbology, o.text);
    if (s.width <= 0 || s.height <= 0)
        return;
    double sx = w / s.width, sy = h / s.height;
    if (o.symbology == "qr") {
        sx = sy = std::min(sx, sy);
        x += (w - s.width * sx) / 2;
        y += (h - s.height * sy) / 2;
    }
    for (const bar& b : s.bars)
        cairo_rectangle(cr, x + b.x * sx, y + b.y * sy, b.width * sx, b.height * sy);
    cairo_fill(cr);
}

}

void draw(const document& label, cairo_t* cr)
{
    for (const object& o : label.objects()) {
        const double x = o.x * points_per_mm, y = o.y * points_per_mm;
        const double w = o.width * points_per_mm, h = o.height * points_per_mm;
        // Saving around each object keeps one drawer's transforms, clip or source from leaking
        // into the next.
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        switch (o.kind) {
        case object_kind::text:
            draw_text(o, cr, x, y, w, h);
            break;
        case object_kind::barcode:
            draw_barcode(o, cr, x, y, w, h);
            break;
        case object_kind::graphic:
            draw_graphic(o, cr, x, y, w, h);
            break;
        }
        cairo_restore(cr);
    }
}

std::string render_pdf(const document& label)
{
    std::string out;
    // The page is the label's size in points, and every byte cairo emits is appended to out.
    surface_ptr surface(cairo_pdf_surface_create_for_stream(append_bytes, &out, label.width() * points_per_mm,
                                                            label.height() * points_per_mm));
    {
        // The context is destroyed before finish; finish writes the rest of the file into out. The
        // status check after it catches drawing and stream errors alike.
        context_ptr cr(cairo_create(surface.get()));
        draw(label, cr.get());
        cairo_show_page(cr.get());
    }
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw error(cairo_status_to_string(cairo_surface_status(surface.get())), "Label drawing error");
    return out;
}

std::string render_png(const document& label, double dpi)
{
    // Scaling the context lets draw keep working in points while each point becomes dpi/72 pixels.
    // A 102 × 59 mm label at 300 dpi gives lround(1204.72) × lround(696.85) = 1205 × 697 pixels.
    const double scale = dpi / 72.0;
    const int width = static_cast<int>(std::lround(label.width() * points_per_mm * scale));
    const int height = static_cast<int>(std::lround(label.height() * points_per_mm * scale));
    // RGB24 has no alpha channel, so the picture sits on the white painted first.
    surface_ptr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    {
        context_ptr cr(cairo_create(surface.get()));
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        cairo_scale(cr.get(), scale, scale);
        draw(label, cr.get());
    }
    std::string out;
    if (cairo_surface_write_to_png_stream(surface.get(), append_bytes, &out) != CAIRO_STATUS_SUCCESS)
        throw error("Cannot write the label as a PNG picture.", "Label drawing error");
    return out;
}

}
