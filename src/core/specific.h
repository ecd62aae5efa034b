#pragma once
// One item specific (name and value) of a part template or an MPN entry.
#include <wx/string.h>

struct specific {
    wxString name;
    wxString value;
    int user = 0;   // id of the server user who suggested it; 0 = none
};
