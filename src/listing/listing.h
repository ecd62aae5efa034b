#pragma once
// What one submitted listing hands to its upload thread.
#include "ebay/item.h"

#include <wx/string.h>

struct listing {
    ebay::item item;            // complete but for what the upload fills in
    wxString stock_location;    // placeholders expanded; printed on the inventory tag
    wxString batch_name;        // placeholders expanded; printed on the inventory tag
};
