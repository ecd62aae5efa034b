/*
 * Checks how research results become the rows of the Active and Sold lists. research_order reads
 * each kind's sort order from settings: active is 0 and sold is 1 until "Price Order Sold" is
 * written. sort_results orders by price plus shipping, stably in either direction, with prices in
 * another currency last. research_rows turns results into a leading tile row plus at most 40
 * result rows carrying a label, cents and a total. thumbnail_address reduces image addresses to
 * https web addresses or to nothing.
 */
#include "listing/researchlists.h"

#include "core/moneytext.h"

#include "core/settings.h"
#include "support/tempsettings.h"

#include "researchtest.h"

#include <gtest/gtest.h>

using research_test::ids;
using research_test::list;
using research_test::offer;

TEST(ResearchLists, SortingIsStableBothWays)
{
    testing_support::temp_home home;
    EXPECT_EQ(research_order(research_kind::active), 0u);
    EXPECT_EQ(research_order(research_kind::sold), 1u);
    write_registry_dword("Price Order Sold", 0);
    EXPECT_EQ(research_order(research_kind::sold), 0u);

    // a and c tie at 30 (price plus shipping); b and e tie at 10.
    const std::vector<searchresult> arrived = {offer("a", 20_usd, 10_usd), offer("b", 10_usd), offer("c", 30_usd),
                                               offer("d", 50_usd, std::nullopt), offer("e", 5_usd, 5_usd)};
    std::vector<searchresult> up = arrived;
    sort_results(up, 0);
    // Ties keep arrival order both ways: b stays before e and a before c even when sorting down,
    // which reversing an upward sort would not give. d's missing shipping counts as nothing.
    EXPECT_EQ(ids(up), (list{"b", "e", "a", "c", "d"}));
    std::vector<searchresult> down = arrived;
    // 7 sorts down, like the sold default of 1.
    sort_results(down, 7);
    EXPECT_EQ(ids(down), (list{"d", "a", "c", "b", "e"}));
}

TEST(ResearchLists, RowsLabelsAndItemData)
{
    testing_support::temp_home home;
    std::vector<searchresult> results;
    for (int i = 0; i < 55; ++i)
        results.push_back(offer(std::to_string(i).c_str(), money::from_cents(1000 + 100 * i)));
    results[0] = offer("first", 19.99_usd, 0_usd, "Front caliper");
    results[0].seller = "buckeye_moto_salvage";
    results[0].url = "https://www.ebay.com/itm/1";
    results[1] = offer("second", 24.99_usd, 12.35_usd);
    results[2] = offer("third", 12.5_usd, 5_usd);
    results[3] = offer("fourth", 100_usd, std::nullopt);

    std::vector<research_row> rows = research_rows(results, research_kind::active, "Honda CBR600RR Caliper", false);
    // 55 results give the tile and the first 40, so rows[40] holds result 39.
    ASSERT_EQ(rows.size(), 41u);   // the tile and 40 of the 55
    EXPECT_EQ(research_header(research_kind::active, results.size()), "Active (55)");
    EXPECT_EQ(research_header(research_kind::sold, 0), "Sold (0)");

    EXPECT_TRUE(rows[0].tile);
    EXPECT_EQ(rows[0].label, "");
    EXPECT_EQ(rows[0].item_data, 0);
    // The tile opens a search: _sop=15 for active, or _sop=16 with LH_Complete=1 for sold. The
    // search text is percent-encoded, with "&" as %26 and a space as %20.
    EXPECT_EQ(rows[0].url, "https://www.ebay.com/sch/i.html?_sop=15&LH_ItemCondition=3000&_nkw=Honda%20CBR600RR%20Caliper");
    EXPECT_EQ(research_tile_address(research_kind::sold, "A&B"),
              "https://www.ebay.com/sch/i.html?_sop=16&LH_ItemCondition=3000&LH_Complete=1&_nkw=A%26B");

    EXPECT_EQ(rows[1].label, "$19.99\nFree shipping");
    EXPECT_EQ(rows[1].item_data, 1999);   // every cent: a pick proposes from it
    EXPECT_EQ(rows[1].seller, "buckeye_moto_salvage");
    EXPECT_EQ(rows[1].url, "https://www.ebay.com/itm/1");
    EXPECT_EQ(rows[1].title, "Front caliper");
    EXPECT_EQ(rows[2].label, "$24.99\n+$12.35 shipping");
    // item_data is the total in cents: 24.99 + 12.35 = 37.34, so 3734. Calculated shipping adds
    // nothing, so the fourth offer's total stays 100.00.
    EXPECT_EQ(rows[2].item_data, 3734);
    EXPECT_EQ(rows[2].total, 37.34_usd);
    EXPECT_EQ(rows[3].label, "$12.50\n+$5.00 shipping");
    EXPECT_EQ(rows[4].label, "$100.00\nCalculated shipping");
    EXPECT_EQ(rows[4].total, 100_usd);   // calculated shipping is not added
    EXPECT_EQ(rows[40].item_id, "39");

    std::vector<research_row> titled = research_rows(results, research_kind::sold, "x", true);
    // With titles on, the title follows the price on the label's first line.
    EXPECT_EQ(titled[1].label, "$19.99 Front caliper\nFree shipping");

    // The tile has no title, so its tooltip is the prefix alone.
    EXPECT_EQ(research_tooltip(rows[1]), "[] Front caliper");
    EXPECT_EQ(research_tooltip(rows[0]), "[] ");
}

// A row shows its price as the seller sees money: two decimals, no exponent,
// every cent, and the Price box reads it back to the same cents.
TEST(ResearchLists, RowsShowEveryCentOfTheirPrice)
{
    for (const auto& [price, text] : std::vector<std::pair<money, std::string>>{
             {0.01_usd, "0.01"}, {12345.67_usd, "12345.67"}, {1500000_usd, "1500000.00"},
             {21474836.47_usd, "21474836.47"}}) {
        SCOPED_TRACE(text);
        // From one cent up to 21474836.47, the label keeps every cent, and money_value reads the
        // text back to the same amount.
        const std::vector<research_row> rows = research_rows({offer("a", price)}, research_kind::sold, "x", false);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].label, "$" + text + "\nFree shipping");
        EXPECT_EQ(rows[1].item_data, price.cents());
        EXPECT_EQ(money_value(text), price);
        EXPECT_EQ(shipping_text(price), "+$" + text + " shipping");
    }
}

TEST(ResearchLists, APriceInAnotherCurrencyIsShownButNeverCompared)
{
    std::vector<searchresult> results = {offer("dollars", 20_usd), offer("pounds", 0_usd, 4_usd), offer("cheap", 5_usd)};
    results[1].foreign_price = "GBP 12.34";
    for (unsigned order : {0u, 1u}) {
        std::vector<searchresult> sorted = results;
        sort_results(sorted, order);
        // Although 0 plus 4 of shipping would be the cheapest total, the foreign offer sorts last
        // in either order.
        EXPECT_EQ(sorted.back().item_id, "pounds") << order;   // last either way
    }
    const std::vector<research_row> rows = research_rows(results, research_kind::sold, "x", true);
    EXPECT_EQ(rows[2].label, "GBP 12.34 (not comparable) \n+$4.00 shipping");
    EXPECT_EQ(rows[2].item_data, 0);   // a pick proposes no price: it opens the item
    EXPECT_EQ(rows[1].item_data, 2000);
}

TEST(ResearchLists, ThumbnailsOnlyFromWebAddresses)
{
    struct {
        const char* image;
        const char* fetched;
    } cases[] = {
        {"http://i.x/a.jpg?x=1#f", "https://i.x/a.jpg"},
        {"https://user:pw@i.ebayimg.com:8443/images/g/s-l225.jpg", "https://i.ebayimg.com/images/g/s-l225.jpg"},
        {"HTTPS://i.x", "https://i.x/"},
        {"file:///etc/passwd", ""},
        {"file://localhost/home/user/.ssh/id_rsa", ""},
        {"data:image/png;base64,AAAA", ""},
        {"ftp://i.x/a.jpg", ""},
        {"/images/a.jpg", ""},
        {"not an address", ""},
        {"", ""},
    };
    // http becomes https; user info, port, query and fragment are dropped; an empty path becomes
    // "/"; and the scheme is read in any case. Other schemes and bare paths give nothing.
    for (const auto& c : cases)
        EXPECT_EQ(thumbnail_address(c.image), c.fetched) << c.image;
    // The loopback back end serves its pictures as they are.
    EXPECT_EQ(thumbnail_address("http://127.0.0.1:8765/thumbs/1.bmp", "http://127.0.0.1:8765"),
              "http://127.0.0.1:8765/thumbs/1.bmp");
    // Only the exact loopback base is served as given. Port 87650 is not 8765, so that address
    // gets the general rewrite.
    EXPECT_EQ(thumbnail_address("http://127.0.0.1:87650/x", "http://127.0.0.1:8765"), "https://127.0.0.1/x");

    searchresult with_file = offer("f", 1_usd);
    with_file.image_url = "file:///etc/passwd";
    searchresult without = offer("n", 2_usd);
    std::vector<research_row> rows = research_rows({with_file, without}, research_kind::sold, "w", false);
    // A refused file address and a missing image both leave the row without a thumbnail.
    EXPECT_EQ(rows[1].thumbnail, "");
    EXPECT_EQ(rows[2].thumbnail, "");
}
