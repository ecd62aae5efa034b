#pragma once
// The two research lists of the listing page, Active (current offers) and
// Sold (sold listings), as data: the order of the results, the rows with
// their labels, pictures to fetch, item data and row data, the headers and
// the tooltips. The list windows only put these rows on screen.
#include "core/money.h"
#include "ebay/search.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class research_kind { active, sold };

// Rows per list besides the opening tile.
inline constexpr std::size_t research_list_limit = 40;
// Size of every picture of the lists.
inline constexpr int research_picture_width = 180;
inline constexpr int research_picture_height = 120;

// Orders results by price plus shipping: order 0 lowest first, any other
// value highest first. Equal keys keep their order of arrival either way.
// Results priced in another currency come last, in their order of arrival.
void sort_results(std::vector<searchresult>& results, unsigned order);

// The settings' orders: "Price Order Active" (default 0) and "Price Order
// Sold" (default 1).
unsigned research_order(research_kind kind);

// One row of a list.
struct research_row {
    bool tile = false;           // the opening tile leading to eBay's own search
    std::string label;           // empty for the tile
    std::string thumbnail;       // address to fetch the picture from; "" for none
    long item_data = 0;          // total in cents; 0 for the tile and a foreign price
    // What the row menu works on.
    std::string item_id;
    std::string url;             // the item page; the tile: eBay's search
    std::string seller;          // where the search gives it (current offers)
    std::string title;
    std::string date;
    money price;
    money total;                 // price plus shipping when a cost is named
};

// "Calculated shipping" for no cost named, "Free shipping" at 0, else
// "+$5.00 shipping" (money_shown).
std::string shipping_text(std::optional<money> shipping);

// "$24.99" ("GBP 12.34 (not comparable)" for a price in another currency; a
// blank and the title after it when titles are shown), a line break, the
// shipping text.
std::string row_label(const searchresult& result, bool show_titles);

// The address of eBay's own search behind a list's opening tile, for the
// research words: current offers by lowest price with shipping, or completed
// listings by highest price with shipping, used items. The words are
// percent-encoded; the address is on eBay's web site (the "eBay URL" back end
// when set).
std::string research_tile_address(research_kind kind, std::string_view words);

// The picture address to fetch for a result's image address: "http://" made
// "https://", the address's server and path kept (its query, fragment, user
// and port dropped). Only http(s) addresses give one: a file, data or any
// other address gives "". Addresses on the "eBay URL" back end (ebay_base,
// "" for eBay's real hosts) are fetched as they are.
std::string thumbnail_address(std::string_view image_url, std::string_view ebay_base = {});

// The tile, then at most 40 results in their order.
std::vector<research_row> research_rows(const std::vector<searchresult>& results, research_kind kind,
                                        std::string_view research_words, bool show_titles,
                                        std::string_view ebay_base = {});

// "Active (55)": the count of all results, not only those shown.
std::string research_header(research_kind kind, std::size_t count);

// The Sold header when a sold-listings page could not be read.
std::string research_unreadable_header();

// "Active: searching...": the header while a search is out.
std::string research_searching_header(research_kind kind);

// "[" note "] " title: the row's date stands in the brackets.
std::string research_tooltip(const research_row& row);
