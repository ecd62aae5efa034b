#pragma once
// The decisions of a listing upload that need neither network nor window:
// picture addresses and placeholders, the form fields, the listing site, the
// report path, the history record and the sorting of a refusal.
#include "core/model.h"
#include "core/part.h"
#include "ebay/categories.h"
#include "ebay/error.h"
#include "ebay/item.h"
#include "ebay/pictureupload.h"
#include "listing/listing.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The address of the largest size eBay made of the picture (width times
// height, the earlier of equal sizes); the full-size address when it made none.
std::string best_picture_address(const ebay::picture& pic);

// Replaces every "$IMAGE<n>" by the address of picture n; the number is all
// the digits after "$IMAGE", so "$IMAGE1" never eats the start of
// "$IMAGE10". Placeholders of pictures that do not exist stay.
std::string replace_image_placeholders(std::string text, const std::map<int, std::string>& addresses);

// The form fields sent with the report and the draft.
struct upload_copies {
    const ebay::item& item;
    const model& vehicle;
    const part& templ;   // the non-const accessors of part are not used
    const std::string& description;
    upload_donor donor{};
};
std::map<std::string, std::string> upload_form_fields(const upload_copies& c);

// 100 (eBay Motors) when the category id is a child category anywhere in the
// tree, else 0.
int listing_site(const categorytree& tree, const std::string& category_id);

// "/additem?username=...&url=...&id=...&number=...&fee=name:amount..." with
// every value percent-encoded and the fees in name order.
std::string report_path(const std::string& user, const ebay::item& it, const std::string& stock_number);

// Whether a reply of the maker's server is a stock number: one word of
// letters, digits and the marks a stock number may hold, at most 40
// characters, a line end allowed.
bool is_stock_number(const std::string& reply);

// The stock number text of the report: the item's stock number with
// incremental inventory, else the last four characters of the item id.
std::string stock_number_text(const ebay::item& it, bool incremental);

// History records ("History\<seconds>") --------------------------------------

// Creates the record of a listing about to be sent and returns its key. The
// key is `now` in seconds, or one past the newest record when that is not
// earlier, taken under a process-wide lock, so two listings of the same
// second get two records and the newest always sorts last.
// `claim` is given the key before anything is written under it. Then removes
// the records whose keys sort first until ten are left, but never the record
// of an upload still running nor one whose outcome is not known (until it
// is, or the seller deletes it).
std::string write_history_record(std::int64_t now, const upload_copies& c,
                                 const std::function<void(const std::string& key)>& claim = {});

// Whether an AddItem of the record's listing was sent and it is not known
// whether eBay listed it (history_record::outcome_unknown, without an "id").
bool outcome_not_known(const std::string& key);

// Adds "id", "url" and "stock number" to the record, and writes the item's
// listing values into it again: the record says what eBay has, also where
// eBay kept an earlier try's values. Its outcome is known then.
void complete_history_record(const std::string& key, const ebay::item& it, const std::string& stock_number);
// The listing is on eBay as it.item_id: every other record of it (the
// earlier tries that carried its UUID, whose answers were refused or lost) is
// completed the same way, so that History no longer offers to send it again.
// Nothing without a UUID or an item id; records of uploads running now are
// left to them.
void complete_earlier_tries(const std::string& key, const ebay::item& it, const std::string& stock_number);

// What eBay kept of an item listed by an earlier try (listed) where this try
// (sent) asked for other values, in the seller's words, to follow the
// message that the item was already listed: " eBay keeps that try's price
// 89.95 and condition: the changes made since did not reach eBay; revise the
// item there to make them."; empty when eBay has what was sent. Where the
// item could not be read back (no page address), that is not known.
std::string changes_not_on_ebay(const ebay::item& sent, const ebay::item& listed);

// Refusals of AddItem -----------------------------------------------------------

enum class refusal { compatibility, category, other };

// Compatibility (21916724 or 21917122) before category (87) before the rest.
refusal classify_refusal(const ebay::error& e);
