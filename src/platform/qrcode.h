#pragma once
// QR codes drawn locally (libqrencode, opened on the first code), so that an address with its secret
// never leaves the machine.
#include <wx/image.h>

#include <string>
#include <vector>

namespace platform {

struct qr_matrix {
    int width = 0;                     // modules per side; 0 when the text could not be encoded
    std::vector<unsigned char> dark;   // width * width entries, row by row, 1 for a dark module
    bool at(int x, int y) const { return dark[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

// The QR code of the text, as 8-bit data with error correction level M; an
// empty matrix when the text cannot be encoded or libqrencode cannot be
// opened (qrencodelibrary.h).
qr_matrix encode_qr(const std::string& text);

// The code as a black-on-white picture of about `side` pixels: whole pixels
// per module and a quiet zone of four modules around it. An invalid image
// for an empty matrix.
wxImage qr_image(const qr_matrix& code, int side);

}
