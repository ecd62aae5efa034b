#pragma once
// Requests for eBay's reference data: details (shipping services, carriers,
// locations, product details), the seller's store, the conditions of a
// category, the mapping of expired to current categories, the category tree
// of eBay Motors below 6028 and the shipping discount profiles. Each returns
// eBay's reply as received; the caller stores it (see ebaydetails.h and
// categories.h for the readers).
#include "platform/httprequest.h"

#include <functional>
#include <string>

namespace ebay {

// GeteBayDetails (site 100): shipping carriers, services, locations, excluded
// locations and product details.
std::string get_details(const std::string& token);

// GetStore (site 100) of a seller.
std::string get_store(const std::string& token, const std::string& user_id);

// The item conditions of a category: Sell Metadata
// get_item_condition_policies of EBAY_MOTORS_US filtered by the category
// (the reply stored as "Conditions"). An error reply writes both failure
// files and throws std::runtime_error with eBay's message.
std::string get_category_features(const std::string& token, int category_id);

// The mapping of expired to current categories: Taxonomy
// get_expired_categories of tree 100 (the reply stored as "Category
// Mappings"). An error reply writes both failure files and throws
// std::runtime_error with eBay's message.
std::string get_category_mappings(const std::string& token);

// The Taxonomy category subtree of tree 100 below 6028 (JSON text). Another
// status than 2xx throws "Failed to get category specifics: <status> <text>".
std::string get_category_tree(const std::string& token);

// GetShippingDiscountProfiles (site 100), always asynchronous: done runs on a
// network thread with the request (status and headers can be asked) and the
// reply, only when the reply is the call's answer (the Trading door); when
// the transfer fails or the reply is none, failed (when set) runs instead.
void get_shipping_discount_profiles(const char* token, std::function<void(HttpRequest*, const std::string&)> done,
                                    std::function<void()> failed = {});

}
