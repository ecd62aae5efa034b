/*
 * Formats the picture count and, while fewer than the larger minimum are present, how many are
 * still missing.
 */
#include "listing/picturestatus.h"

#include <algorithm>

wxString picture_status_text(int pictures, int part_minimum, int setting_minimum)
{
    const int required = std::max(part_minimum, setting_minimum);
    wxString text = pictures == 1 ? wxString("1 picture added.") : wxString::Format("%i pictures added.", pictures);
    // For example, 3 pictures with minimums 2 and 5 give 2 missing, and at 5 or more nothing is
    // added.
    const int missing = required - pictures;
    if (missing == 1)
        text += " 1 picture is required.";
    else if (missing > 1)
        text += wxString::Format(" %i pictures are required.", missing);
    return text;
}
