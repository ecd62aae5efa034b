#pragma once
// The manufacturer part numbers of one part for one vehicle and year.
#include "core/specific.h"

#include <wx/string.h>

#include <vector>

struct mpnvariation {
    wxString variation;   // variation name
    wxString mpn;         // the manufacturer part number
    wxString old_mpn;     // the number it replaces ("old mpn")
    wxString url;         // reference address
    int user = 0;         // id of the server user who added it
};

struct mpnentry {
    int id = 0;                 // server id
    bool assembly = false;
    bool deleted = false;
    wxString image;             // picture address on the server
    wxString imagefile;         // local picture to upload; "x" = remove the picture
    int imageby = 0;            // id of the user who supplied the picture
    std::vector<specific> specifics;
    std::vector<mpnvariation> variations;
};
