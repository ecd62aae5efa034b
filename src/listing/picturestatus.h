#pragma once
// The picture-count line of the listing page.
#include <wx/string.h>

// "<n> pictures added." ("1 picture added."), followed while fewer than the
// required number are there by " <missing> pictures are required." (" 1
// picture is required."); the required number is the larger of the part
// template's minimum and the "Min Pictures" setting.
wxString picture_status_text(int pictures, int part_minimum, int setting_minimum);
