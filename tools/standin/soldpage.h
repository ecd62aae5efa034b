#pragma once
// eBay's search page for sold listings as the stand-in serves it: our own
// HTML in the card structure of eBay's current page, the first layout of
// the program's sold-price reader (src/listing/soldpagelayout.h), over demo
// listings of motorcycle and car parts, engines and gearboxes among them.
// The benchmark of the reader builds its page here as well.
#include <cstddef>
#include <string>
#include <vector>

namespace standin {

struct sold_item {
    std::string id;          // eBay item number
    std::string title;       // UTF-8
    std::string price_text;  // "$64.99", now and then a range "$10.00 to $20.00"
    double price = 0;        // what the reader should make of price_text
    double shipping = 0;     // 0 free; below 0 no delivery line (calculated)
    int picture = 0;         // 0..3: which demo picture the thumbnail shows
};

// The demo's 240 sold listings, the same every time.
const std::vector<sold_item>& demo_sold_items();

// One page of results: items[first, first + count) in card markup, after
// eBay's placeholder card; eBay's "no exact matches" page when that range
// is empty.
// Thumbnails point at base + "/thumbs/<n>.jpg". With pad_to set, every result
// carries filler markup of the kind eBay's page has (details, ratings,
// hidden tracking attributes) until the page is about that many bytes.
std::string sold_page_html(const std::vector<sold_item>& items, std::size_t first, std::size_t count,
                           const std::string& base, const std::string& keyword, std::size_t pad_to = 0);

}
