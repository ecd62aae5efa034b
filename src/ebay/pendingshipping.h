#pragma once
// Stand-in declarations of the catalogue's shipping records until the
// catalogue records land; field for field what those records hold.
#include <wx/string.h>

#include <set>
#include <string>
#include <vector>

struct shippingoption {
    float rate = 0;                 // cost in dollars (flat shipping)
    wxString service;               // eBay shipping service code
    double surcharge = 0;           // 0 = none
    std::set<wxString> locations;   // ship-to locations (international options only)
};

struct shippingdetails {
    bool flat = true;               // true = flat rates, false = calculated
    std::vector<shippingoption> options;
    std::string discount_profile;   // eBay shipping discount profile id, empty = none
};
