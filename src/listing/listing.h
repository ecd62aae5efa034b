#pragma once
// What one submitted listing hands to its upload thread.
#include "core/money.h"
#include "ebay/item.h"

#include <wx/string.h>

// The donor vehicle's numbers that the report carries (while the donor
// vehicle service is on).
struct upload_donor {
    int year = 0;             // the model year chosen
    money purchase_price{};
    int speedo_mileage = 0;
};

struct listing {
    ebay::item item;            // complete but for what the upload fills in
    wxString stock_location;    // placeholders expanded; printed on the inventory tag
    wxString batch_name;        // placeholders expanded; printed on the inventory tag
};
