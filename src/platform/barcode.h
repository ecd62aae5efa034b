#pragma once
// Barcode symbols for labels, encoded by libzint: Code 128 for the item
// numbers and stock locations that scanners read back, QR codes for the
// tag styles that carry one.
#include <string>
#include <string_view>
#include <vector>

namespace label {

// One dark rectangle of a symbol, in the symbol's own units.
struct bar {
    double x, y, width, height;
};

struct symbol {
    double width = 0, height = 0;   // the whole symbol with its quiet zones
    std::vector<bar> bars;
};

// Encodes data ("code128" or "qr"). Code 128 keeps a quiet zone of ten
// modules on each side. Throws label::error when the data cannot be encoded
// (empty data, or characters the symbology does not carry) or libzint
// cannot be opened (zintlibrary.h).
symbol encode_barcode(std::string_view symbology, std::string_view data);

}
