#pragma once
// The listing page's fitment check and the GTIN check of its MPN/UPC box.
#include <wx/string.h>

// True when the code is a GTIN (8, 12, 13, 14, 17 or 18 digits) whose last
// digit is its GS1 check digit.
bool is_valid_gtin(wxString code);
