#pragma once
// The sold-listings half of the price research: eBay's public search page
// for sold listings, fetched and read with the layouts of soldpagelayout.h.
// What the panel's boxes give a run is read here as well (the bounds, the
// trimmed search text, the used flag), since both searches share it.
//
// The reader depends on the layout of eBay's page (see soldpagelayout.h).
#include "core/moneytext.h"
#include "ebay/search.h"

namespace platform {
class html_document;
}

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// ---- the panel's boxes --------------------------------------------------

// A price bound from its box (named `box` in its refusal), a money box of 0
// or more (core/moneytext.h read_money_box): 0 when the box is empty.
// "10.50" -> 10.50, "1,500" -> 1500, "" -> 0; "1 500", "abc", "nan", "-5"
// are refused.
money_box_reading read_bound(std::string_view text, std::string_view box);

// The longest word kept, and the length the joined words stay below.
inline constexpr size_t longest_search_word = 98;
inline constexpr size_t search_text_limit = 350;

struct trimmed_search {
    std::string text;     // what the searches use
    bool changed = false; // words were dropped: text goes back into the box
};

// Splits at blanks (a blank after a backslash belongs to its word and the
// backslash goes; two blanks give an empty word), drops words longer than 98
// characters, then drops words from the end until the words joined by single
// blanks (a blank inside a word written backslash-blank) are shorter than 350
// characters. When no word was dropped the text is used exactly as typed.
trimmed_search trim_search_text(std::string_view text);

// True when the condition's text does not contain "New" (case-sensitive):
// "Used" and "new" ask for used items, "New other (see details)" does not.
bool wants_used(std::string_view condition_text);

// The words that "More Results" puts into the search box: the model's
// price-search keywords, one blank, the part's title.
std::string research_words(std::string_view model_keywords, std::string_view part_title);

// ---- the sold-listings page ----------------------------------------------

// The path of eBay's search page for sold listings: keyword percent-encoded
// as one query value ("A&B" stays one keyword), bounds as whole dollars
// (truncated toward zero, left out when 0), used items only when asked.
std::string sold_search_path(std::string_view keyword, money min, money max, bool used);

// The price of a sold listing from its price text, read as money
// (core/moneytext.h); of a range ("$2,050.00 to $3,100.00") its low end.
// "GBP 12.34" is a price in another currency, "Sold" none.
money_reading sold_price_in_text(std::string_view text);

// The shipping cost in a text: the dollar amount in it, or 0 when "free"
// (any case) comes before it; below 0 (shown as "Calculated shipping") when
// the text names no dollar amount: calculated, freight, not specified, a
// delivery date, another currency, or no text at all.
// "+$12.35 delivery" -> 12.35, "Free delivery in 2-4 days" -> 0,
// "Calculated shipping" -> -1, "Delivery Thu, Dec 5" -> -1.
double shipping_in_text(std::string_view text);

// The item number in an item page's address: the last path segment of
// digits after "/itm/" ("https://www.ebay.com/itm/304811200000?hash=x" and
// ".../itm/Front-Caliper/304811200000" give "304811200000"); "" when none.
std::string item_number_in_address(std::string_view address);

// True when eBay answered with its page that asks the visitor to prove it is
// a person (any of its wordings, soldpagelayout.h).
bool asks_for_verification(std::string_view page);

enum class sold_page_kind {
    results,      // a results page of a known layout (it may hold none)
    no_matches,   // eBay's page for a search that found nothing
    unknown,      // neither: the page could not be read
};

struct sold_page_reading {
    sold_page_kind kind = sold_page_kind::unknown;
    const char* layout = nullptr;   // the layout that read it (results only)
    std::vector<searchresult> results;
};

// Reads one page (UTF-8 bytes) with the first layout of soldpagelayout.h
// whose result selector matches, results in page order. eBay's page for a
// search without exact matches gives no results, whatever it shows below.
// A result of the oldest layout without a title link ends the page; a
// result of the newer ones without an item link, and eBay's placeholder
// card, are passed over, and so is a result whose price cannot be read; a
// page whose results all lack a price could not be read (unknown). A price
// in another currency is kept as written, never as dollars. A result
// without a picture or date gets an empty text there; without shipping it
// gets the calculated-shipping mark. eBay's page of no matches is the one
// with its no-results block (soldpagelayout.h). The seller stays empty. The work grows linearly with the page.
// Throws std::runtime_error for a page nested far deeper than any real one.
sold_page_reading read_sold_page(std::string_view page);
// The same over a page already parsed.
sold_page_reading read_sold_page(const platform::html_document& page);

// A sold-listings page the search cannot use: not a page of results of a
// known layout nor eBay's page of no matches, or a page that still asks for
// verification. Nothing was read from it; "nothing sold" is not known.
class sold_page_unreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char* sold_page_unreadable_text = "eBay's sold-listings page could not be read";

// How the search reaches eBay. fetch returns the page at a path of eBay's web
// site and throws std::runtime_error when it cannot. verify shows the path to
// the user in a web view and returns the page it then holds; it may throw
// (research_cancelled when the run was given up meanwhile).
struct sold_search_io {
    std::function<std::string(const std::string& path)> fetch;
    std::function<std::string(const std::string& path)> verify;
};

// Thrown through a search when its run was given up (a newer run started or
// the page closed): nobody is waiting for its results.
class research_cancelled : public std::runtime_error {
public:
    research_cancelled() : std::runtime_error("The research was given up.") {}
};

// Fetches eBay's web pages through the HTTP client with the shared cookie
// store, fresh every time. A page cut off, sent to another host, or with a
// status outside 2xx (unless it asks for verification: eBay's challenge may
// come with an error status) throws platform::reply_error in the seller's
// words; eBay out of service (5xx) or too busy (429) is its outage
// (platform::unreachable_error, told once).
std::string fetch_ebay_page(const std::string& path);

// Searches each non-empty text in turn and appends what its page gives to
// results. A page asking for verification is shown through io.verify once
// per text and its answer read instead. A page that cannot be read (and one
// that still asks for verification, or asks with no io.verify) throws
// sold_page_unreadable. Errors of fetch and verify pass through; the results
// read before them stay in results.
void search_sold(const std::vector<std::string>& texts, money min, money max, bool used, const sold_search_io& io,
                 std::vector<searchresult>& results);
