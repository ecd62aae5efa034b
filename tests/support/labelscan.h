#pragma once
// Reads rendered labels back for tests: the barcodes in a picture (zbar),
// the text and the pictures of a PDF page (poppler), dark pixels in a box.
#include <string>
#include <vector>

namespace testing_support {

struct scanned_code {
    std::string type;   // zbar's symbology name: "CODE-128", "QR-Code"
    std::string data;
};

// A picture as 8-bit grey levels.
struct grey_picture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;   // row by row
    // The share of pixels darker than mid-grey in the box (pixels).
    double dark_share(int x, int y, int w, int h) const;
    // The same for a box in millimetres at the picture's resolution.
    double dark_share_mm(double dpi, double x, double y, double w, double h) const;
};

grey_picture grey_from_png(const std::string& png);
// The first page of a PDF file drawn at that resolution, on white.
grey_picture grey_from_pdf(const std::string& pdf, double dpi);

std::vector<scanned_code> scan_codes(const grey_picture& picture);

// The text of the first page of a PDF file, and its page size in points.
std::string pdf_text(const std::string& pdf);
void pdf_page_size(const std::string& pdf, double& width, double& height);

}
