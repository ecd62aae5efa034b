#pragma once
// The product identifier check of the listing page's MPN/UPC box.
#include <wx/string.h>

// True when the code is 8, 12, 13, 14, 17 or 18 digits and its last digit is
// the GS1 check digit of the others (weights 3 and 1 alternately from the
// right, 3 next to the check digit).
bool is_gtin(const wxString& code);
