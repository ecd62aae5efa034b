/*
 * Tests the sold-listings search, from the typed text to the rows read off eBay's result pages.
 * Typed text is trimmed to its limits, price bounds are read from money boxes, and
 * sold_search_path joins them into a search path. Single texts are read for dollar amounts and
 * item numbers, and read_sold_page sorts a page into results, no matches or unknown across the
 * cards, items and list view layouts. fake_web serves pages by path and records each fetch and
 * verification, so search_sold can be followed text by text, with results appended to the caller's
 * vector.
 */
#include "listing/soldsearch.h"
#include "core/money.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>

namespace {

// Reads the list view page from the test data directory; the search tests fetch it as the first
// search's page, and it yields three results.
std::string fixture_page()
{
    return testing_support::read_file(std::string(PARTWRIGHT_TEST_DATA_DIR) + "/listing/soldpage.html");
}

// Joins count copies of a word with single blanks: 70 copies of "brake" make 70 × 5 + 69 = 419
// characters.
std::string words(int count, const char* word)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += word;
    }
    return out;
}

// A web site of pages by path; records what was fetched and verified.
struct fake_web {
    std::map<std::string, std::string> pages;
    // What the verify callback returns for any path: the page as it reads after the verification
    // view.
    std::string verified_page;
    std::vector<std::string> fetched;
    std::vector<std::string> verified;
    std::string fail_on;   // a path whose fetch throws

    sold_search_io io()
    {
        // The path is recorded before the failure check, so a fetch that throws still counts as
        // fetched. A path with no page set up gets eBay's no-matches page, which reads as nothing
        // sold.
        return {[this](const std::string& path) {
                    fetched.push_back(path);
                    if (path == fail_on)
                        throw std::runtime_error("Could not resolve host: www.ebay.com");
                    auto it = pages.find(path);
                    return it == pages.end() ? std::string("<html><body><div class=\"srp-save-null-search\"><h3>"
                                                           "No exact matches found</h3></div></body></html>")
                                             : it->second;
                },
                [this](const std::string& path) {
                    // The verify callback records the path but does not use it to choose the page.
                    verified.push_back(path);
                    return verified_page;
                }};
    }
};

}

TEST(SoldSearch, TrimmingTheSearchText)
{
    // 70 five-letter words (419 characters) keep their first 58 (347).
    trimmed_search t = trim_search_text(words(70, "brake"));
    // 58 words make 58 × 5 + 57 = 347 characters, and a 59th would make 353, so the cap lies
    // between the two; changed reports that words were removed.
    EXPECT_TRUE(t.changed);
    EXPECT_EQ(t.text, words(58, "brake"));
    EXPECT_EQ(t.text.size(), 347u);

    struct {
        std::string typed;
        std::string used;
        bool changed;
    } cases[] = {
        {"Honda  CBR600RR caliper ", "Honda  CBR600RR caliper ", false},   // as typed, blanks included
        {"", "", false},
        {std::string(98, 'x') + " a", std::string(98, 'x') + " a", false}, // 98 characters stay
        {"a " + std::string(120, 'x') + " b", "a b", true},                 // a long word goes
        {"a  " + std::string(99, 'x'), "a ", true},                         // the empty word stays
        {"left\\ side " + std::string(99, 'y'), "left\\ side", true},       // "\ " stays inside its word
        {std::string(97, 'x') + "\xc3\x98", std::string(97, 'x') + "\xc3\x98", false},   // characters, not bytes
        {words(60, "abcde") + " " + std::string(100, 'z'), words(58, "abcde"), true},
    };
    // Text within the limits comes back exactly as typed. A word over the word limit is dropped,
    // while the words after it can still stay.
    for (const auto& c : cases) {
        trimmed_search r = trim_search_text(c.typed);
        EXPECT_EQ(r.text, c.used) << c.typed;
        EXPECT_EQ(r.changed, c.changed) << c.typed;
    }
    // A word that is just under the limit alone.
    std::string ninety(98, 'q');
    std::string four = ninety + " " + ninety + " " + ninety + " " + ninety;   // 395 characters
    // Three 98-character words and two blanks make 296 characters; the fourth would bring the text
    // to 395.
    EXPECT_EQ(trim_search_text(four).text, ninety + " " + ninety + " " + ninety);
}

TEST(SoldSearch, BoundsUsedFlagAndPath)
{
    // The bounds are money boxes of 0 or more: an empty box is no bound,
    // anything but a plain amount in the range is refused (the run does not
    // start).
    struct {
        const char* text;
        // Nothing means the box is refused; an empty or blank box reads as 0, which is no bound.
        std::optional<money> value;
    } bounds[] = {
        {"10.50", 10.5_usd}, {"", 0_usd}, {"  ", 0_usd}, {"+7", 7_usd}, {".5", 0.5_usd}, {"12.9", 12.9_usd},
        {"$5", 5_usd}, {"1,500", 1500_usd}, {"US $1,249.99", 1249.99_usd}, {"21,474,836.47", 21474836.47_usd},
        {"-3", std::nullopt}, {"-0.01", std::nullopt}, {"21474836.48", std::nullopt},
        {"1 500", std::nullopt}, {"abc", std::nullopt}, {" -3e1x", std::nullopt}, {"1e", std::nullopt},
        {"\t42 dollars", std::nullopt}, {"-", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1e400", std::nullopt}, {"0x10", std::nullopt}, {"GBP 5", std::nullopt},
    };
    // A dollar sign, a "US $" prefix, a plus sign and thousands separators are accepted. Amounts
    // below zero, blanks inside the number, exponents, words, other currencies and anything above
    // 21,474,836.47 are refused.
    for (const auto& b : bounds)
        EXPECT_EQ(read_bound(b.text, "\"$ min\"").amount, b.value) << b.text;

    EXPECT_FALSE(wants_used("New other (see details)"));
    EXPECT_FALSE(wants_used("New"));
    EXPECT_TRUE(wants_used("Used"));
    // The check is case-sensitive: the two capitalised new conditions shown ask for new items,
    // while lower-case "new" searches used ones.
    EXPECT_TRUE(wants_used("new"));

    const std::string base = "/sch/i.html?_in_kw=1&LH_Sold=1&LH_Complete=1&_dmd=7";
    // Bounds are written in whole dollars, cut down rather than rounded, so 12.9 becomes 12 and
    // 150.99 becomes 150; the keywords come last, percent-encoded.
    EXPECT_EQ(sold_search_path("front caliper", 12.9_usd, {}, false), base + "&_udlo=12&_nkw=front%20caliper");
    // The used flag adds the condition filter after the bounds, and a missing bound adds nothing.
    EXPECT_EQ(sold_search_path("A&B", {}, 150.99_usd, true), base + "&_udhi=150&LH_ItemCondition=4&_nkw=A%26B");
    // The bounds are written as given even when the lower one is above the upper one, and 0.5 cuts
    // down to 0.
    EXPECT_EQ(sold_search_path("x", 21474836.47_usd, 0.5_usd, false), base + "&_udlo=21474836&_udhi=0&_nkw=x");
    // Reserved characters and each byte of a multi-byte character are percent-encoded, and a blank
    // becomes %20 rather than a plus.
    EXPECT_EQ(sold_search_path("a+b=c#d/\xc3\x98 ?", {}, {}, false), base + "&_nkw=a%2Bb%3Dc%23d%2F%C3%98%20%3F");

    // The vehicle words and the part words are joined with one blank.
    EXPECT_EQ(research_words("Honda CBR600RR", "Front Brake Caliper"), "Honda CBR600RR Front Brake Caliper");
}

TEST(SoldSearch, NumbersInTexts)
{
    // Each text is read twice, as a sold price and as a shipping cost. A text beginning with "+"
    // or naming shipping or delivery is refused as a price. Shipping takes the first dollar
    // amount, or zero when "free" comes before any amount.
    struct {
        const char* text;
        money_kind kind;   // sold_price_in_text
        double price;
        std::optional<money> shipping;   // shipping_in_text; nothing: no cost named
    } cases[] = {
        {"$24.99", money_kind::amount, 24.99, 24.99_usd},
        {"+$12.35 shipping", money_kind::refused, 0, 12.35_usd},
        {"+$12.35 delivery", money_kind::refused, 0, 12.35_usd},
        {"Free shipping", money_kind::refused, 0, 0_usd},
        {"Free delivery", money_kind::refused, 0, 0_usd},
        {"FREE delivery in 2-4 days", money_kind::refused, 0, 0_usd},   // "free" before the amount
        {"+$5.00 delivery, free returns", money_kind::refused, 0, 5_usd},
        {"$10.00 to $20.00", money_kind::amount, 10, 10_usd},           // the low end of a range
        {"$1,249.99", money_kind::amount, 1249.99, 1249.99_usd},         // thousands separators
        {"+$1,020.00 delivery", money_kind::refused, 0, 1020_usd},
        {"$2,050.00 to $3,100.00", money_kind::amount, 2050, 2050_usd},
        {"$1,234,567.89", money_kind::amount, 1234567.89, 1234567.89_usd},
        {"$.99", money_kind::amount, 0.99, 0.99_usd},
        {"US $7.50", money_kind::amount, 7.5, 7.5_usd},
        {"+US $7.50 shipping", money_kind::refused, 0, 7.5_usd},
        {"+$4.95 shipping.", money_kind::refused, 0, 4.95_usd},
        // Prices in another currency are no dollars.
        {"GBP 12.34", money_kind::other_currency, 0, std::nullopt},
        {"EUR 1.234,56", money_kind::other_currency, 0, std::nullopt},
        {"C $12.00", money_kind::other_currency, 0, std::nullopt},
        {"+C $5.00 shipping", money_kind::refused, 0, std::nullopt},
        {"+EUR 7,50 shipping", money_kind::refused, 0, std::nullopt},
        // No dollar amount: calculated, or a delivery date.
        {"", money_kind::empty, 0, std::nullopt},
        {"Calculated shipping", money_kind::refused, 0, std::nullopt},
        {"Freight", money_kind::refused, 0, std::nullopt},
        {"Shipping not specified", money_kind::refused, 0, std::nullopt},
        {"Delivery Thu, Dec 5", money_kind::refused, 0, std::nullopt},
        {"2-day shipping", money_kind::refused, 0, std::nullopt},
        {"Get it by Mon, Jan 13", money_kind::refused, 0, std::nullopt},
        {"1.5e2", money_kind::refused, 0, std::nullopt},
        {"12,345 sold", money_kind::refused, 0, std::nullopt},
        // A signed price is no price the page can show.
        {"-$5.00", money_kind::refused, 0, 5_usd},
        {"$-0.01", money_kind::refused, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const money_reading price = sold_price_in_text(c.text);
        EXPECT_EQ(price.kind, c.kind) << c.text;
        // The amount stays 0 for every kind except amount.
        EXPECT_DOUBLE_EQ(price.amount, c.price) << c.text;
        // A sign before the dollar sign still leaves a readable shipping amount, while a sign
        // after it leaves none.
        EXPECT_EQ(shipping_in_text(c.text), c.shipping) << c.text;
    }

    // Item numbers are the digits right after "/itm/" or after a title slug's slash, up to any
    // query. An address with no such digits, or no item path at all, gives an empty number.
    struct {
        const char* address;
        const char* number;
    } items[] = {
        {"https://www.ebay.com/itm/306112233445?_skw=x&hash=item4744e0", "306112233445"},
        {"/itm/126684019258", "126684019258"},
        {"https://www.ebay.com/itm/Honda-CBR600RR-Caliper/204411223344?hash=x", "204411223344"},
        {"https://www.ebay.com/itm/2013-Honda-Caliper#photos", ""},
        {"https://www.ebay.com/b/Car-Truck-Engines/33615/bn_577519", ""},
        {"https://www.ebay.com/itm/", ""},
        {"", ""},
    };
    for (const auto& i : items)
        EXPECT_EQ(item_number_in_address(i.address), i.number) << i.address;
}

TEST(SoldSearch, ReadsTheCardsPage)
{
    const sold_page_reading page =
        read_sold_page(testing_support::read_file(std::string(PARTWRIGHT_TEST_DATA_DIR) + "/listing/soldpage-cards.html"));
    // The kind and layout name tell which reader took the page.
    EXPECT_EQ(page.kind, sold_page_kind::results);
    EXPECT_STREQ(page.layout, "cards");
    // The placeholder card and the card without an item link are no listings.
    const std::vector<searchresult>& rows = page.results;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].item_id, "306112233445");
    EXPECT_EQ(rows[0].title, "2016-2021 Honda Civic 1.5L Turbo Engine Motor Assembly 48k");
    EXPECT_EQ(rows[0].url, "https://www.ebay.com/itm/306112233445");   // the first item link: the picture's
    EXPECT_EQ(rows[0].image_url, "https://i.ebayimg.com/images/g/eN9AAOSw/s-l500.webp");
    EXPECT_EQ(rows[0].price, 1249.99_usd);
    EXPECT_EQ(rows[0].shipping, 12.35_usd);
    EXPECT_EQ(rows[0].date, "Sold Nov 30, 2026");
    // Cards carry no seller, so it stays empty.
    EXPECT_EQ(rows[0].seller, "");

    // No listing id on the card: the number in its link.
    EXPECT_EQ(rows[1].item_id, "126684019258");
    EXPECT_EQ(rows[1].title, "Getriebe \xc3\x98 6-Gang \xe2\x80\x93 Toyota Tacoma Transmission");
    EXPECT_EQ(rows[1].price, 2050_usd);
    // Free shipping reads as zero, which differs from the unknown shipping of the rows below.
    EXPECT_EQ(rows[1].shipping, 0_usd);

    EXPECT_EQ(rows[2].price, 0.99_usd);
    EXPECT_EQ(rows[2].shipping, std::nullopt);   // calculated
    EXPECT_EQ(rows[2].image_url, "");
    EXPECT_EQ(rows[2].date, "");
    EXPECT_EQ(rows[3].price, 1840_usd);
    EXPECT_EQ(rows[3].shipping, 1020_usd);   // the row that names delivery, not "Free returns"
    EXPECT_EQ(rows[4].shipping, std::nullopt);     // no delivery named
}

TEST(SoldSearch, ReadsTheItemsAndListViewPages)
{
    const sold_page_reading items =
        read_sold_page(testing_support::read_file(std::string(PARTWRIGHT_TEST_DATA_DIR) + "/listing/soldpage-items.html"));
    EXPECT_EQ(items.kind, sold_page_kind::results);
    EXPECT_STREQ(items.layout, "items");
    ASSERT_EQ(items.results.size(), 3u);
    EXPECT_EQ(items.results[0].item_id, "266102938475");
    EXPECT_EQ(items.results[0].title, "2015-2020 Ford F-150 10R80 Automatic Transmission 4x4");
    EXPECT_EQ(items.results[0].url, "https://www.ebay.com/itm/266102938475?hash=item3df4c2a0b1:g:Qw8AAOSw");
    EXPECT_EQ(items.results[0].image_url, "https://i.ebayimg.com/thumbs/images/g/Qw8AAOSw/s-l300.jpg");
    EXPECT_EQ(items.results[0].price, 1499_usd);
    EXPECT_EQ(items.results[0].shipping, 85_usd);
    EXPECT_EQ(items.results[1].item_id, "204411223344");
    EXPECT_EQ(items.results[1].image_url, "");
    EXPECT_EQ(items.results[1].shipping, 0_usd);
    EXPECT_EQ(items.results[2].shipping, std::nullopt);   // freight

    const sold_page_reading old = read_sold_page(fixture_page());
    // This is the page the search tests fetch first, so its three results recur in their counts.
    EXPECT_EQ(old.kind, sold_page_kind::results);
    EXPECT_STREQ(old.layout, "list view");
    // The fourth result has no title link: the page ends there.
    const std::vector<searchresult>& rows = old.results;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, "2013-2023 Honda CBR600RR Front Right Brake Caliper OEM");
    EXPECT_EQ(rows[0].url, "https://www.ebay.com/itm/307711234560?hash=item47c8d1a2b0");
    EXPECT_EQ(rows[0].image_url, "https://i.ebayimg.com/thumbs/images/g/aB0AAOSw/s-l225.jpg");
    EXPECT_EQ(rows[0].item_id, "307711234560");
    EXPECT_EQ(rows[0].price, 24.99_usd);
    EXPECT_EQ(rows[0].shipping, 12.35_usd);
    EXPECT_EQ(rows[1].title, "Bremssattel vorne \xc3\x98 310mm \xe2\x80\x93 Kawasaki Z900 Brembo M4.32");
    EXPECT_EQ(rows[1].price, 10_usd);
    EXPECT_EQ(rows[1].shipping, 0_usd);
    // No picture and no shipping element.
    EXPECT_EQ(rows[2].image_url, "");
    EXPECT_EQ(rows[2].item_id, "");
    EXPECT_EQ(rows[2].price, 1234.56_usd);
    EXPECT_EQ(rows[2].shipping, std::nullopt);
}

TEST(SoldSearch, PagesThatAreNoResults)
{
    // eBay's page without exact matches: what it shows below matches fewer words.
    const sold_page_reading none = read_sold_page(
        "<html><body><div class=\"srp-save-null-search\"><h3>No exact matches found</h3></div><ul>"
        "<li class=\"s-card\" data-listingid=\"1\"><a href=\"/itm/1\"><div class=\"s-card__title\">Other</div></a>"
        "<span class=\"s-card__price\">$5.00</span></li></ul></body></html>");
    // Cards below eBay's no-matches heading match fewer words, so they are dropped and the kind is
    // no_matches.
    EXPECT_EQ(none.kind, sold_page_kind::no_matches);
    EXPECT_TRUE(none.results.empty());

    // Neither a layout we know nor eBay's page of no matches.
    for (const char* page : {"", "<html><body>no results</body></html>",
                             "<html><body><article class=\"result-tile\"><a href=\"/itm/1\">x</a>"
                             "<span class=\"price\">$5.00</span></article></body></html>",
                             "\xff\xfe<<li class=lvresult"}) {
        // Empty text, plain text, markup of an unknown layout even with a price in it, and bytes
        // that are no valid text all read as unknown with no results.
        const sold_page_reading r = read_sold_page(page);
        EXPECT_EQ(r.kind, sold_page_kind::unknown) << page;
        EXPECT_TRUE(r.results.empty()) << page;
    }

    // A layout whose results nest: each read once, in page order, each title its own.
    const sold_page_reading nested = read_sold_page(
        "<html><body><ul><li class=\"s-card\" data-listingid=\"1\"><a href=\"/itm/1\">x</a>"
        "<span class=\"s-card__title\">Outer <ul><li class=\"s-card\" data-listingid=\"2\"><a href=\"/itm/2\">y</a>"
        "<span class=\"s-card__title\">Inner</span><span class=\"s-card__price\">$2.00</span></li></ul></span>"
        "<span class=\"s-card__price\">$1.00</span></li></ul></body></html>");
    // The inner card is read on its own although it lies inside the outer card's title, and the
    // outer title ends before the nested list, its trailing blank trimmed.
    ASSERT_EQ(nested.results.size(), 2u);
    EXPECT_EQ(nested.results[0].item_id, "1");
    EXPECT_EQ(nested.results[0].title, "Outer");
    EXPECT_EQ(nested.results[0].price, 1_usd);
    EXPECT_EQ(nested.results[1].item_id, "2");
    EXPECT_EQ(nested.results[1].title, "Inner");
    EXPECT_EQ(nested.results[1].price, 2_usd);
}

// A card of the current layout with the given price and attribute rows.
std::string sold_card(const std::string& id, const std::string& title, const std::string& price,
                      const std::string& rows = {}, const char* price_class = "s-card__price")
{
    // One card: the listing id in data-listingid and in the item link, the title inside the link,
    // the price in an attribute row with a class the caller can change, and any further rows
    // appended inside the card.
    return "<li class=\"s-card\" data-listingid=\"" + id + "\"><a href=\"https://www.ebay.com/itm/" + id +
           "\"><div class=\"s-card__title\">" + title + "</div></a><div class=\"s-card__attribute-row\"><span class=\"" +
           price_class + "\">" + price + "</span></div>" + rows + "</li>";
}

std::string cards_page(const std::string& cards, const std::string& before = {})
{
    // before goes ahead of the results list; the tests place eBay's no-matches wording there in
    // hidden blocks.
    return "<html><body>" + before + "<ul class=\"srp-results\">" + cards + "</ul></body></html>";
}

TEST(SoldSearch, APageReadsAsItsPricesSayOrNotAtAll)
{
    // The price element renamed: results without a single price are no page we can read.
    const sold_page_reading renamed = read_sold_page(cards_page(
        sold_card("1", "Caliper", "$24.99", {}, "s-card__price--new") + sold_card("2", "Rotor", "$9.99", {}, "s-card__price--new")));
    // The cards are found, but with no price element on any of them the page reads as unknown, not
    // as results priced at zero.
    EXPECT_EQ(renamed.kind, sold_page_kind::unknown);
    EXPECT_TRUE(renamed.results.empty());

    // A result whose price cannot be read is passed over, not made $0; a
    // price in another currency stays as written.
    const sold_page_reading mixed = read_sold_page(cards_page(
        sold_card("1", "Caliper", "$1,249.99") + sold_card("2", "Rotor", "Sold") + sold_card("3", "Pads", "GBP 12.34") +
        sold_card("4", "Hose", "EUR 1.234,56")));
    EXPECT_EQ(mixed.kind, sold_page_kind::results);
    // The card priced "Sold" is dropped, leaving three. Foreign prices keep a zero dollar price,
    // with their text stored as written.
    ASSERT_EQ(mixed.results.size(), 3u);
    EXPECT_EQ(mixed.results[0].price, 1249.99_usd);
    EXPECT_EQ(mixed.results[0].foreign_price, "");
    EXPECT_EQ(mixed.results[1].item_id, "3");
    EXPECT_EQ(mixed.results[1].price, 0_usd);
    EXPECT_EQ(mixed.results[1].foreign_price, "GBP 12.34");
    EXPECT_EQ(mixed.results[2].foreign_price, "EUR 1.234,56");

    // eBay's words for no matches count only in its no-results block: in a
    // hidden template or a script they throw nothing away.
    const sold_page_reading hidden = read_sold_page(cards_page(
        sold_card("1", "Caliper", "$24.99"),
        "<template><div><h3>No exact matches found</h3></div></template>"
        "<div hidden><h3 class=\"srp-heading\">No exact matches found</h3></div>"
        "<div class=\"srp-save-null-search\" hidden><h3>No exact matches found</h3></div>"));
    // The wording inside a template element, a hidden heading and a hidden no-results block each
    // leave the page read as results.
    EXPECT_EQ(hidden.kind, sold_page_kind::results);
    ASSERT_EQ(hidden.results.size(), 1u);

    // A delivery date is no shipping cost; a badge is no part of the title.
    const sold_page_reading details = read_sold_page(cards_page(
        sold_card("1", "<span class=\"LIGHT_HIGHLIGHT\">New listing</span>Front Caliper", "$24.99",
                  "<div class=\"s-card__attribute-row\">Delivery Thu, Dec 5</div>") +
        sold_card("2", "Rotor", "$9.99", "<div class=\"s-card__attribute-row\">2-day shipping</div>")));
    ASSERT_EQ(details.results.size(), 2u);
    // The highlight badge is stripped from the title here in the cards layout, and below in the
    // items layout as well.
    EXPECT_EQ(details.results[0].title, "Front Caliper");
    EXPECT_EQ(details.results[0].shipping, std::nullopt);
    EXPECT_EQ(details.results[1].shipping, std::nullopt);
    const sold_page_reading items = read_sold_page(
        "<html><body><ul><li class=\"s-item\"><a class=\"s-item__link\" href=\"https://www.ebay.com/itm/7\">"
        "<div class=\"s-item__title\"><span role=\"heading\"><span class=\"LIGHT_HIGHLIGHT\">New Listing</span>"
        "Honda Caliper</span></div></a><span class=\"s-item__price\">$5.00</span></li></ul></body></html>");
    ASSERT_EQ(items.results.size(), 1u);
    EXPECT_EQ(items.results[0].title, "Honda Caliper");
}

TEST(SoldSearch, SearchesEachTextAndVerifiesOnce)
{
    const std::string cards =
        testing_support::read_file(std::string(PARTWRIGHT_TEST_DATA_DIR) + "/listing/soldpage-cards.html");
    // Both of eBay's wordings of its challenge are recognised.
    for (const char* challenge : {"<p>Please verify yourself to continue</p>",
                                  "<title>Security Measure</title><h1>Checking your browser before you access eBay</h1>"}) {
        // Tags each failure with the wording under test.
        SCOPED_TRACE(challenge);
        EXPECT_TRUE(asks_for_verification(challenge));
        fake_web web;
        const std::string first = sold_search_path("caliper", {}, {}, true);
        const std::string second = sold_search_path("brake", {}, {}, true);
        web.pages[first] = fixture_page();
        web.pages[second] = challenge;
        web.verified_page = cards;

        std::vector<searchresult> results;
        // The middle text is empty, so two paths are fetched; the true argument asks for used
        // items.
        search_sold({"caliper", "", "brake"}, {}, {}, true, web.io(), results);
        EXPECT_EQ(web.fetched, (std::vector<std::string>{first, second}));   // the empty text is skipped
        EXPECT_EQ(web.verified, (std::vector<std::string>{second}));
        // Three from the first page plus five from the cards page that verification returns.
        EXPECT_EQ(results.size(), 3u + 5u);   // the page after the web view is read

        // A page that still asks after the web view is reported, not read
        // as "nothing sold" (and shown once only).
        web.verified_page = challenge;
        web.verified.clear();
        results.clear();
        // Verification was tried once before the search gave up, and no results were added.
        EXPECT_THROW(search_sold({"brake"}, {}, {}, true, web.io(), results), sold_page_unreadable);
        EXPECT_EQ(web.verified.size(), 1u);
        EXPECT_TRUE(results.empty());

        // Nobody to show it to: reported as well.
        sold_search_io no_view = web.io();
        // Without a verify callback the challenge cannot be shown, so the search throws instead of
        // reading the page.
        no_view.verify = nullptr;
        EXPECT_THROW(search_sold({"brake"}, {}, {}, true, no_view, results), sold_page_unreadable);
    }
    // A normal results page is no challenge.
    EXPECT_FALSE(asks_for_verification(cards));
}

TEST(SoldSearch, AnUnreadablePageIsAFailure)
{
    fake_web web;
    const std::string first = sold_search_path("caliper", {}, {}, false);
    const std::string second = sold_search_path("brake", {}, {}, false);
    web.pages[first] = fixture_page();
    // A page in no known layout makes the search throw sold_page_unreadable with this message.
    web.pages[second] = "<html><body><div class=\"srp-grid\"><article>$5.00</article></div></body></html>";
    std::vector<searchresult> results;
    try {
        search_sold({"caliper", "brake"}, {}, {}, false, web.io(), results);
        ADD_FAILURE() << "an unknown page was read as results";
    } catch (const sold_page_unreadable& e) {
        EXPECT_EQ(std::string(e.what()), "eBay's sold-listings page could not be read.");
    }
    EXPECT_EQ(results.size(), 3u);   // what the first page gave stays

    // eBay's page of no matches is no failure: nothing sold.
    web.pages[second] = "<html><body><div class=\"srp-save-null-search\"><h3 class=\"srp-save-null-search__heading\">No exact matches found</h3></div></body></html>";
    results.clear();
    // No exception, and nothing added.
    search_sold({"brake"}, {}, {}, false, web.io(), results);
    EXPECT_TRUE(results.empty());
}

TEST(SoldSearch, AFailedFetchStopsAndKeepsWhatWasRead)
{
    fake_web web;
    const std::string first = sold_search_path("caliper", {}, {}, false);
    web.pages[first] = fixture_page();
    // The second fetch throws, as a host that cannot be resolved would.
    web.fail_on = sold_search_path("brake", {}, {}, false);
    std::vector<searchresult> results;
    // The error from the fetch comes out as a runtime_error. The third text is not fetched and no
    // verification is tried, while the first page's three results stay.
    EXPECT_THROW(search_sold({"caliper", "brake", "third"}, {}, {}, false, web.io(), results), std::runtime_error);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(web.fetched.size(), 2u);
    EXPECT_TRUE(web.verified.empty());
}
