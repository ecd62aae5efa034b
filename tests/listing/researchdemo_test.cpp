// The research against the stand-in: eBay's item search and its sold-listings
// page as the demo back end serves them.
#include "listing/researchlists.h"
#include "listing/researchrun.h"

#include "core/settings.h"
#include "standin/soldpage.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

struct demo_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;

    demo_env()
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_access_token("demo-token");
        set_my_postal_code("43215");
        searchcache.locked()->clear();
    }
    ~demo_env() { searchcache.locked()->clear(); }
};

}

TEST(ResearchDemo, ThePageReadsAsItWasMade)
{
    demo_env env;
    const auto& items = standin::demo_sold_items();
    // The demo serves 240 sold items, 60 to a page, so pages 1 to 4 hold them all and page 5 is
    // past the end.
    ASSERT_EQ(items.size(), 240u);
    std::vector<searchresult> read;
    for (int page = 1; page <= 5; ++page) {
        sold_page_reading r =
            read_sold_page(fetch_ebay_page(sold_search_path("x", {}, {}, false) + "&_pgn=" + std::to_string(page)));
        // Beyond the last page: eBay's page of no matches.
        EXPECT_EQ(r.kind, page <= 4 ? sold_page_kind::results : sold_page_kind::no_matches) << page;
        EXPECT_EQ(r.results.size(), page <= 4 ? 60u : 0u) << page;
        if (page <= 4) {
            EXPECT_STREQ(r.layout, "cards");
        }
        read.insert(read.end(), r.results.begin(), r.results.end());
    }
    ASSERT_EQ(read.size(), items.size());
    // These counters make sure the demo data reaches the reader's harder cases: price ranges
    // written with " to ", the bytes the utf8 counter looks for in titles, prices of 1000 or more,
    // and calculated shipping.
    int ranges = 0, utf8 = 0, thousands = 0, calculated = 0;
    // Read in page order, the results match demo_sold_items one for one, so every field of each
    // item is checked against its source.
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(read[i].item_id, items[i].id);
        EXPECT_EQ(read[i].title, items[i].title);
        EXPECT_EQ(read[i].url, "https://www.ebay.com/itm/" + items[i].id);
        EXPECT_EQ(read[i].image_url, env.standin.base_url() + "/thumbs/" + std::to_string(items[i].picture) + ".jpg");
        EXPECT_EQ(read[i].price, money::from_dollars(items[i].price)) << items[i].price_text;
        // A negative shipping value in the demo data is counted as calculated shipping, and it
        // must read back as no shipping amount.
        EXPECT_EQ(read[i].shipping, items[i].shipping < 0 ? std::nullopt : money::from_dollars(items[i].shipping));
        EXPECT_EQ(read[i].date.rfind("Sold Nov ", 0), 0u) << read[i].date;
        ranges += items[i].price_text.find(" to ") != std::string::npos;
        utf8 += items[i].title.find("\xc3\x98") != std::string::npos;
        thousands += items[i].price >= 1000;
        calculated += items[i].shipping < 0;
    }
    EXPECT_GT(ranges, 0);
    EXPECT_GT(utf8, 0);
    EXPECT_GT(thousands, 5) << "engines and gearboxes sell for more than a thousand";
    EXPECT_GT(calculated, 0);

    // Bounds narrow the page.
    for (const searchresult& r : read_sold_page(fetch_ebay_page(sold_search_path("x", 100_usd, 200_usd, false))).results)
        EXPECT_TRUE(r.price >= 100_usd && r.price <= 200_usd) << money_text(r.price);
}

// eBay's web site answering with an error status: the search failed (out
// of service: eBay's outage, told once by the outage's notice); its
// challenge page with an error status is still a challenge.
TEST(ResearchDemo, AnErrorStatusIsAFailedSearch)
{
    demo_env env;
    research_request request;
    request.search_text = "Honda CBR600RR Front Brake Caliper";
    request.equation = "avg";
    env.standin.server().script("GET", "/sch/i.html", {404, "<html><body>Not Found</body></html>", "text/html", {}, 1});
    research_outcome o = run_research(request, ebay_research_services(), {});
    ASSERT_EQ(o.failures.size(), 1u);
    EXPECT_NE(o.failures[0].find("eBay gave no usable answer: the prices were not researched.\n(it does not know what was asked for)"), std::string::npos) << o.failures[0];
    EXPECT_FALSE(o.sold_unreadable);
    EXPECT_TRUE(o.sold.empty());
    // The 404 fails only the sold search; the active list comes from the item search and is still
    // filled.
    EXPECT_FALSE(o.active.empty());

    env.standin.server().script("GET", "/sch/i.html", {503, "<html><body>Service Unavailable</body></html>",
                                                      "text/html", {}, 1});
    o = run_research(request, ebay_research_services(), {});
    // A 503 adds no failure text to the outcome, and the sold list stays empty.
    EXPECT_TRUE(o.failures.empty()) << o.failures[0];
    EXPECT_TRUE(o.sold.empty());
    EXPECT_FALSE(o.active.empty());

    env.standin.server().script("GET", "/sch/i.html",
                                {403, "<h1>Checking your browser before you access eBay</h1>", "text/html", {}, 1});
    EXPECT_TRUE(asks_for_verification(fetch_ebay_page(sold_search_path("x", {}, {}, false))));
    // The stand-in's own page again.
    EXPECT_EQ(read_sold_page(fetch_ebay_page(sold_search_path("x", {}, {}, false))).results.size(), 60u);
}

TEST(ResearchDemo, BothListsFilledAndAPriceProposed)
{
    demo_env env;
    // The condition "Used" and month 2 go into the prepared request. The orders are the defaults:
    // active sorts up and sold sorts down by price plus shipping, as the two loops below check.
    prepared_research p = prepare_research({"Honda CBR600RR Front Brake Caliper", "", "", ""}, "Used",
                                           "IF(n > 5, med, avg)", 2, research_order(research_kind::active),
                                           research_order(research_kind::sold));
    research_outcome o = run_research(p.request, ebay_research_services(), {});
    EXPECT_TRUE(o.failures.empty());
    EXPECT_EQ(o.price_error, "");
    ASSERT_EQ(o.active.size(), 32u);
    ASSERT_EQ(o.sold.size(), 60u);
    EXPECT_FALSE(o.active[0].seller.empty());   // the item search names its sellers
    const auto total = [](const searchresult& r) { return r.price + r.shipping.value_or(money()); };
    for (size_t i = 1; i < o.active.size(); ++i)
        EXPECT_LE(total(o.active[i - 1]), total(o.active[i]));
    for (size_t i = 1; i < o.sold.size(); ++i)
        EXPECT_GE(total(o.sold[i - 1]), total(o.sold[i]));
    EXPECT_FALSE(o.prices.price.empty());
    // Month 2 makes the proposal end in .92, as month_cents gives.
    EXPECT_EQ(o.prices.price.substr(o.prices.price.size() - 3), ".92");

    // What went over the wire.
    auto got = env.standin.server().received("/sch/i.html");
    // One sold-page request was enough for 60 results. It carried the search text as _nkw, along
    // with a condition parameter.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].params.at("_nkw"), "Honda CBR600RR Front Brake Caliper");
    EXPECT_EQ(got[0].params.at("LH_ItemCondition"), "4");

    // Thumbnails of the demo come from the stand-in itself.
    std::vector<research_row> rows =
        research_rows(o.active, research_kind::active, "Honda CBR600RR Front Brake Caliper", false, get_ebay_url());
    EXPECT_EQ(rows[0].url.rfind(env.standin.base_url() + "/sch/i.html?_sop=15", 0), 0u);
    int pictures = 0;
    for (const research_row& r : rows)
        pictures += r.thumbnail.rfind(env.standin.base_url() + "/thumbs/", 0) == 0;
    EXPECT_GT(pictures, 20);
    // Nothing was told to the user during a successful run.
    EXPECT_TRUE(env.notices.texts().empty());
}
