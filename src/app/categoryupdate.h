#pragma once
// "Update categories": downloads eBay's Motors category tree (below 6028) and
// keeps it as the category tree file, then the seller's eBay store.
//
// With an eBay token the tree comes from eBay's Taxonomy service; without
// one through the maker's server ("/apiproxy/trading", the lister's
// credentials), and the store is not asked for (it needs the token). The
// file is replaced only by a reply that succeeded and holds the tree; any
// other keeps the file as it was.
#include <optional>
#include <string>

// Why a category reply cannot serve as the tree; empty when it can: a status
// outside 2xx, or a text that is not a JSON object with "categorySubtreeNode".
std::optional<std::string> category_reply_problem(unsigned status, const std::string& text);

// The path of the proxy request for the tree.
std::string category_proxy_path();

// Downloads and saves the tree, then (with a token) the store as "Store".
// Returns the message to show: "Categories updated.", or for a refused tree
// "Failed to update categories: " and the reason. Throws what the requests
// and the saving throw. Any thread but the GUI thread (it waits for the
// network).
std::string update_categories(const std::string& token, const std::string& ebay_user);
