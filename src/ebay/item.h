#pragma once
// One eBay listing as the program knows it: what the listing assembly fills
// in, and what eBay returns once the item is listed.
#include "core/money.h"
#include "core/shipping.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ebay {

// make -> model -> submodel (empty = none) -> years
using compatibility_map =
    std::map<std::string, std::map<std::string, std::map<std::string, std::set<unsigned>>>>;

struct item {
    item();
    item(const item&) = default;
    item& operator=(const item&) = default;

    std::string title;
    std::string subtitle;                 // none when empty
    std::string description;              // HTML
    std::vector<wxString> picture_files;   // local pictures to upload, in order
    std::vector<std::string> pictures;    // addresses of the uploaded pictures, in order
    wxString video_file;                  // local video to upload
    std::string video_id;                 // eBay's id of the uploaded video; none when empty
    std::string country;                  // two letters
    std::string postal_code;              // item location and origin of calculated shipping
    std::string category_id;
    std::string store_category_id;        // no storefront block when empty
    std::string store_category2_id;
    std::string paypal_email;
    std::string listing_status;           // filled by GetItem
    shippingdetails domestic;
    shippingdetails international;
    double handling = 0;                  // packaging and handling (calculated shipping)
    double start_price = 0;               // auction start; 0 = fixed price
    double price = 0;                     // fixed price or Buy It Now (0 = none)
    bool best_offer = false;
    unsigned quantity = 1;
    int duration = 0;                     // days; 0 = GTC (fixed price) or 7 (auction)
    unsigned dispatch = 3;                // handling time, business days
    unsigned returns_days = 30;           // 0 = returns not accepted
    bool returns_buyer_pays = true;
    unsigned intl_returns_days = 30;      // 0 = not accepted
    bool intl_returns_buyer_pays = true;
    int stock_number = 0;
    std::string payment_instructions;
    std::string return_description;
    unsigned restocking_fee = 0;          // percent; 0 = none
    int weight_major = 0;                 // pounds
    int weight_minor = 0;                 // ounces
    int width = 0;                        // inches
    int length = 0;
    int depth = 0;
    bool local_pickup = false;
    bool auto_pay = false;
    bool credit_cards = false;
    bool global_shipping = true;
    bool ship_worldwide = false;
    std::string sku;
    std::string condition_description;
    unsigned condition_id = 3000;         // 3000 = used
    compatibility_map compatibility;
    std::map<std::string, money> fees;    // filled by AddItem
    std::time_t schedule_time = 0;        // 0 = start at once
    std::map<std::string, std::set<std::string>> specifics;
    std::string upc;                      // none when empty
    std::string item_id;                  // filled by AddItem or GetItem
    // The UUID AddItem carries (32 hexadecimal digits); item_xml draws one
    // when empty. The same UUID sent twice lists the item once.
    std::string uuid;
    std::string view_url;                 // filled by GetItem
};

// The Item element of an AddItem request (no XML declaration), with the
// item's UUID, or a new one drawn for this call when it has none.
std::string item_xml(const item& it);

// A new UUID in AddItem's form (32 lower-case hexadecimal digits).
std::string new_uuid();

}
