#pragma once
// Current offers on eBay (Browse item_summary search) for the price
// research, with a process-wide memo of the searches already made.
#include "core/money.h"
#include "platform/guarded.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One offer found.
struct searchresult {
    std::string item_id;     // legacyItemId
    std::string title;
    std::string url;         // itemWebUrl
    std::string image_url;   // image/imageUrl; empty without an image
    std::string seller;      // seller/username; empty when the reply has none
    std::string date;        // not read from the reply
    money price;             // price/value
    // A price in another currency, as eBay wrote it ("GBP 12.34"); price is
    // then 0. Such a result is shown, never compared with dollar prices.
    std::string foreign_price;
    // The first shipping option's cost; 0 is free shipping. Nothing when the
    // offer names no cost (calculated, freight or unspecified shipping).
    std::optional<money> shipping = money();
};

// Search key -> rows. Filled by ebay::search_cached, which may run on any
// thread; lives for the process.
extern guarded<std::map<std::string, std::vector<searchresult>>> searchcache;

// True when the item summary is an object with "shippingOptions".
bool has_shipping_options(const nlohmann::json& summary);

namespace ebay {

// The rows eBay gave for one search, in reply order, and whether the reply
// carried "errors".
struct search_reply {
    std::vector<searchresult> rows;
    bool errors = false;
};

// The filter parameter before encoding ("" when there is nothing to filter):
// whole-dollar price bounds, delivery postal code, used only.
std::string search_filter(money min_price, money max_price, const std::string& postal_code, bool used);

// The request path (query and filter percent-encoded as whole parameters).
std::string search_path(const std::string& query, money min_price, money max_price,
                        const std::string& postal_code, bool used);

// The memo key: query, minimum, maximum (six decimals) and "1"/"0" for used.
std::string search_key(const std::string& query, money min_price, money max_price, bool used);

// Reads a search reply. Summaries without an item id or a readable price
// are left out; a price in another currency than USD is kept as
// foreign_price, and a shipping cost in one is no cost named. Throws the JSON reader's exception on a reply that is not JSON or a
// member of the wrong kind.
search_reply parse_search_reply(const std::string& reply);

// Asks eBay synchronously. A reply with "errors" is shown as a message and
// gives the rows it holds. The third argument is not used.
std::vector<searchresult> search_items(const std::string& token, const char* query, const std::string& unused,
                                       const std::string& postal_code, money min_price, money max_price,
                                       bool used);

// The same, answered from searchcache when this search was made before.
// Results of replies with "errors" and of searches that throw are not kept.
std::vector<searchresult> search_cached(const std::string& token, const char* query, const std::string& unused,
                                        const std::string& postal_code, money min_price, money max_price,
                                        bool used);
// The same without the argument that is not used.
std::vector<searchresult> search_cached(const std::string& token, const char* query, const std::string& postal_code,
                                        money min_price, money max_price, bool used);

}
