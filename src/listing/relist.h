#pragma once
// Listing a part again from its history record: the values read back from
// "History\<key>" (as the upload wrote them) and how they fill the listing
// page.
#include <wx/string.h>

#include <vector>

struct relist_record {
    wxString images;              // picture paths joined by ';' (a backslash keeps a ';')
    wxString model;               // model::models_text of the vehicle
    wxString years;               // years text of its model line
    wxString part;                // the part template's title
    wxString title;
    wxString description;
    int bin_price = 0;            // cents
    int start_price = 0;          // cents
    int domestic_rate = 0;        // cents
    int international_rate = 0;   // cents
    int best_offer = 0;
    int quantity = 0;
    int domestic_flat = 0;
    int international_flat = 0;
    int depth = 0;
    int length = 0;
    int width = 0;
    int weight_major = 0;         // pounds
    int weight_minor = 0;         // ounces
    wxString domestic_service;    // eBay service codes
    wxString international_service;
};

// The record under "History\<key>"; a missing text reads empty, a missing
// number 0.
relist_record read_relist_record(const wxString& key);

// The picture paths of the record.
std::vector<wxString> relist_pictures(const relist_record& record);

// Cents as the price boxes show dollars: 1999 -> "19.99", 2000 -> "20".
wxString cents_text(int cents);

// The texts of the price box and the Buy It Now box: with a Buy It Now box the
// start price goes to the price box and the Buy It Now price to its own box;
// without one the Buy It Now price goes to the price box.
struct relist_prices {
    wxString price;
    wxString buy_it_now;   // empty without a Buy It Now box
};
relist_prices relist_price_texts(const relist_record& record, bool has_buy_it_now_box);
