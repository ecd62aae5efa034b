#include "listing/picturestatus.h"

#include <algorithm>

wxString picture_status_text(int pictures, int part_minimum, int setting_minimum)
{
    const int required = std::max(part_minimum, setting_minimum);
    wxString text = wxString::Format("%i pictures added.", pictures);
    if (pictures < required)
        text += wxString::Format(" %i pictures are required.", required - pictures);
    return text;
}
