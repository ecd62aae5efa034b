#pragma once
// Draws a label with cairo and pango: into PDF (what goes to the printer) or
// into a PNG picture. Safe from any thread: every call has its own surface.
#include "platform/labelfile.h"

#include <string>

typedef struct _cairo cairo_t;

namespace label {

// Draws the label on a cairo context whose unit is the point (1/72 inch),
// the label's top left corner at the origin. The background is left as it is.
void draw(const document& label, cairo_t* cr);

// The label as a one-page PDF file of the label's page size.
std::string render_pdf(const document& label);

// The label as a PNG file at that resolution, on white.
std::string render_png(const document& label, double dpi);

}
