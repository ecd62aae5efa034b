#pragma once
// The shipping blocks of a part template (and of an eBay item).
#include "core/money.h"

#include <wx/string.h>

#include <set>
#include <string>
#include <vector>

// One shipping service with its cost.
struct shippingoption {
    money rate;                     // flat shipping
    wxString service;               // service code or the display text of a service box
    money surcharge;                // 0 = none
    std::set<wxString> locations;   // ship-to locations (international options)
};

// The domestic or the international shipping block.
struct shippingdetails {
    bool flat = true;               // false = calculated rates
    std::vector<shippingoption> options;
    std::string discount_profile;   // eBay shipping discount profile id; empty = none
};
