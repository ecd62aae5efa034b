#pragma once
// Where the sold-price reader finds things on eBay's search page for sold
// listings. eBay changes the markup of that page from time to time; when the
// Sold header says the page could not be read although the page in a browser
// shows results, this table is the one place to follow the page: the reader
// (soldsearch.cpp) and the stand-in's page take every selector and attribute
// name from here. A new markup is a new layout at the front of the list; the
// older ones stay behind it.
//
// Selectors are CSS as platform::css_selector reads them (type, .class, #id,
// [attr], [attr=value], the descendant and child combinators, lists).
namespace sold_page {

struct layout {
    const char* name;
    const char* result;             // one sold listing, read in page order
    // A result with this title is no listing (eBay opens its list with such a
    // card); nullptr when the layout has none.
    const char* placeholder_title;
    const char* title;              // inside a result: its text is the title,
    const char* hidden_title_end;   //   without this text at its end, which is
                                    //   hidden on screen (nullptr: none),
    const char* title_badge;        //   and without the text of these badges
                                    //   ("New listing"; nullptr: none)
    const char* link;               // inside a result: the item page's link,
    const char* url_attribute;      //   its address in this attribute
    // true: the link is the first of them whose address holds "/itm/" and the
    // item number; a result without one is no listing and is passed over.
    // false: the first of them; a result without one ends the page.
    bool link_names_item;
    const char* picture;            // inside a result: the thumbnail,
    const char* picture_attribute;  //   whose address is this attribute
    // The element carrying the item number in item_id_attribute: nullptr for
    // the result itself. Without item_id_attribute (or where it is empty) the
    // item number is the one in the link's address.
    const char* item_box;
    const char* item_id_attribute;
    const char* price;              // inside a result: text with the price ("$24.99",
                                    //   "$10.00 to $20.00", "GBP 12.34")
    const char* shipping;           // inside a result: text with the shipping cost,
    const char* const* shipping_words;   // the first such element that mentions one
                                         // of these words (nullptr-ended list;
                                         // nullptr: the first element)
    const char* date;               // inside a result: text with the sold date (nullptr: none)
};

inline constexpr const char* card_shipping_words[] = {"delivery", "shipping", nullptr};

// eBay's current page: cards.
inline constexpr layout cards{
    "cards",
    "li.s-card",
    "Shop on eBay",
    ".s-card__title",
    "Opens in a new window or tab",
    ".LIGHT_HIGHLIGHT, .s-card__new-listing",
    "a[href]",
    "href",
    true,
    "img.s-card__image",
    "src",
    nullptr,
    "data-listingid",
    ".s-card__price",
    ".s-card__attribute-row",
    card_shipping_words,
    ".s-card__caption",
};

// The page before the cards: items.
inline constexpr layout items{
    "items",
    "li.s-item",
    "Shop on eBay",
    ".s-item__title",
    "Opens in a new window or tab",
    ".LIGHT_HIGHLIGHT",
    "a.s-item__link",
    "href",
    true,
    ".s-item__image img",
    "src",
    nullptr,
    nullptr,
    ".s-item__price",
    ".s-item__shipping, .s-item__logisticsCost",
    nullptr,
    nullptr,
};

// The oldest page: the list view.
inline constexpr layout list_view{
    "list view",
    ".lvresult",
    nullptr,
    ".lvtitle a",
    nullptr,
    ".newly",
    ".lvtitle a",
    "href",
    false,
    ".lvpic img",
    "src",
    ".lvpic",
    "iid",
    ".lvprice",
    ".lvshipping",
    nullptr,
    nullptr,
};

// Tried in this order: the first whose result selector matches reads the page.
inline constexpr const layout* layouts[] = {&cards, &items, &list_view};

// A page holding one of these asks for a person (nullptr-ended).
inline constexpr const char* verification_texts[] = {
    "Please verify yourself",
    "Checking your browser before you access eBay",
    nullptr,
};

// eBay's page for a search that found nothing: a block holding this text.
// Its results, if any, match fewer words and are not read. The text
// elsewhere on a page (a script, a hidden template) says nothing.
inline constexpr const char* no_matches_block = ".srp-save-null-search";
inline constexpr const char* no_matches_text = "No exact matches found";

}
