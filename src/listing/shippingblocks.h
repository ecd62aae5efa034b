#pragma once
// The item's two shipping blocks (domestic and international) from the
// listing page's shipping rows: the services chosen, the free international
// shipping question, the seller's combined-shipping discount profiles, the
// Alaska, Puerto Rico and Hawaii surcharge, the heavy-parcel international
// service and, last, the rows that name no usable service. No display needed.
#include "ebay/shippingchoice.h"
#include "ebay/item.h"
#include "settings/settingsvalues.h"

#include <wx/string.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One shipping row of the listing page as the user left it.
struct shipping_row {
    wxString service;                // the service box's text as shown ("", "-" or a service's text)
    wxString rate;                   // the rate box's text
    std::set<wxString> locations;    // international rows: ship-to codes; empty = worldwide
};

// The shipping section of the listing page.
struct shipping_rows {
    bool domestic_flat = true;       // the domestic "Flat" button is chosen
    bool international_flat = false; // the international "Flat" button is chosen
    std::vector<shipping_row> domestic;
    std::vector<shipping_row> international;
};

// Nine amounts, by weight class or by size class: a "Weight Surcharge" or
// "Size Surcharge" setting as settings/settingsvalues.h parse_surcharges
// reads it.
using surcharge_table = surcharge_bands;

// The weight class of whole pounds: 1 -> 0, 2 -> 1, 3 -> 2, 4 -> 3, 5-10 -> 4,
// 11-20 -> 5, 21-30 -> 6, 31-40 -> 7, 41 and more -> 8; none below 1 pound.
std::optional<int> weight_surcharge_index(int pounds);
// Twice the sum of the three sizes less the longest of them.
int length_plus_girth(int length, int width, int depth);
// The size class of a length plus girth: 1-10 -> 0, ..., 71-80 -> 7, 81 and
// more -> 8; none below 1 inch.
std::optional<int> size_surcharge_index(int length_plus_girth);
// The larger of the weight amount and the size amount; the weight amount
// alone when the package has no size class. Negative sizes or weights have
// no class.
money surcharge_amount(const surcharge_table& by_weight, const surcharge_table& by_size, int pounds, int length,
                        int width, int depth);

// What the shipping steps read of the settings.
struct shipping_settings {
    bool combined_rules = false;         // "Apply combined shipping rules"
    std::string discount_profiles;       // "Shipping Discount Profiles" (eBay's reply, UTF-8)
    surcharge_table by_weight{};         // "Weight Surcharge"
    surcharge_table by_size{};           // "Size Surcharge"
};
shipping_settings read_shipping_settings();

// The discount profile ids of eBay's GetShippingDiscountProfiles reply: the
// last "//FlatShippingDiscount" node's id goes to each flat block, the last
// "//CalculatedShippingDiscount" node's to each calculated block; a block
// without a node of its kind keeps its id. An empty or malformed reply, or a
// node without "DiscountProfile/DiscountProfileID", throws.
void apply_discount_profiles(ebay::item& it, const std::string& reply);

// Sets the surcharge of every domestic option whose service carries eBay's
// surcharge mark.
void apply_surcharges(ebay::item& it, const shipping_services& services, money amount);

// Above 4 whole pounds, "USPSFirstClassMailInternational" becomes
// "USPSPriorityMailInternational" in the international block.
void change_heavy_international_service(ebay::item& it);

// Why the first stage stopped the listing: the message to show, or an empty
// message when the user declined free international shipping (nothing more
// is shown then).
struct shipping_stop {
    wxString message;
};

// First stage, after the item's sizes and weights are in: both blocks from
// the rows (rates read in the C locale, services as codes), the domestic
// service check ("Domestic shipping service not selected."), the free
// international shipping question (answered by confirm_free_international;
// false stops silently), the discount profiles when the combined rules are
// on (their errors are thrown), the surcharges and the heavy-parcel change.
std::optional<shipping_stop> shipping_stage1(ebay::item& it, const shipping_rows& rows,
                                             const shipping_services& services, const shipping_settings& settings,
                                             const std::function<bool()>& confirm_free_international);

// Second stage: in each block, drops the options whose service is empty or
// "-" or already occurred in an earlier option of the block.
void shipping_stage2(ebay::item& it);
