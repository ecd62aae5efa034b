#pragma once
// The Trading calls that act on listings: AddItem lists an item and reads
// back its id, fees, page address and status; ReviseItem changes the price or
// SKU of a listed item; GetItem reads a listed item.
#include "core/money.h"
#include "ebay/item.h"

#include <string>

namespace ebay {

// The bodies of the three requests.
std::string add_item_request(const item& it);
std::string revise_item_request(const std::string& item_id, money start_price, const char* sku);
std::string get_item_request(const std::string& item_id);

// What became of an AddItem.
enum class add_result {
    listed,          // listed now
    listed_before,   // an earlier AddItem with the item's UUID listed it
};

// Lists the item on the Trading site given (100 eBay Motors, 0 the US site)
// and fills item_id and fees, then reads the item back for view_url and
// listing_status. When eBay answers that the item's UUID was used before
// (error 488, "Duplicate UUID used."), the item it names is the listing
// made: item_id is that item's (no fees), it is read back the same way and
// takes the title, prices, condition and SKU eBay keeps for it (those of the
// earlier try, whatever this one sent), no notice is shown and the result
// says so; a 488 that names no item raises
// std::runtime_error. A refusal shows eBay's errors and warnings as notices
// titled with the item's title, writes the failure files and raises
// ebay::error (or std::runtime_error "ItemId element not found: ..." in the
// seller's words when eBay gave no error; the reply is in the failure files). Once eBay has given an item id the call
// does not fail: a read-back that fails leaves view_url and listing_status
// empty and shows a notice.
add_result add_item(const std::string& token, item& it, int site_id);

// Revises the item on site 100: start_price 0 leaves the price alone, a null
// sku leaves the SKU alone. Raises ebay::error (after writing the failure
// files) when eBay reports an error, std::runtime_error when its answer's
// Ack is neither Success nor Warning; warnings are ignored.
void revise_item(const char* token, const std::string& item_id, money start_price, const char* sku);

// Reads the item whose id is it.item_id from site 100 and fills it
// (parse_item).
void get_item(const std::string& token, item& it);

// Fills an item from a GetItem reply: view_url and listing_status always,
// title, item_id, sku and the first picture only where the item has none.
// A reply without the page address changes nothing; when the item has an id
// it raises ebay::error with eBay's errors (error 17: no such item), or
// "ViewItemURL element not found: ..." when eBay gave none (the reply in the
// failure files).
// The item is changed only when the whole reply was read.
void parse_item(const std::string& reply, item& it);

}
