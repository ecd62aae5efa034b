#pragma once
// Where the sold-price reader finds things on eBay's search page for sold
// listings. eBay changes the markup of that page from time to time; when the
// Sold list stays empty although the page in a browser shows results, this
// table is the one place to follow the page: the reader (soldsearch.cpp) and
// the stand-in's page take every selector and attribute name from here.
//
// Selectors are CSS as platform::css_selector reads them (type, .class, #id,
// [attr], [attr=value], the descendant and child combinators).
namespace sold_page {

struct layout {
    const char* result;             // one sold listing, read in page order
    const char* title_link;         // inside a result: its text is the title and
    const char* url_attribute;      //   this attribute the item page's address;
                                    //   a result without it ends the page
    const char* picture;            // inside a result: the thumbnail,
    const char* picture_attribute;  //   whose address is this attribute
    const char* item_box;           // inside a result: the element carrying
    const char* item_id_attribute;  //   the item number in this attribute
    const char* price;              // inside a result: text with the price
    const char* shipping;           // inside a result: text with the shipping cost
    const char* verification_text;  // a page holding this text asks for a person
};

inline constexpr layout current{
    ".lvresult",
    ".lvtitle a",
    "href",
    ".lvpic img",
    "src",
    ".lvpic",
    "iid",
    ".lvprice",
    ".lvshipping",
    "Please verify yourself",
};

}
