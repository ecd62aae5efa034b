#include "ebay/search.h"
#include "core/money.h"
#include "platform/httprequest.h"
#include "ebaytest.h"
#include "listingenv.h"
#include "support/ebayreplies.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using listing_test::ebay_env;

using ebaytest::rest_fixture;

namespace {

const char* const search_path = "/buy/browse/v1/item_summary/search";

}

// Prices enter the filter as whole dollars, truncated: 10.9 and 50.2 give [10..50] and 0.5 gives
// 0. A zero bound is left open, so min 0 gives [..50] and max 0 gives [25]. When both bounds are
// zero there is no price part at all. The parts always come in the order price, postal code,
// condition, and the twelve-digit row shows large amounts are written in full.
TEST(SearchFilter, Table)
{
    struct {
        money min, max;
        const char* postal;
        bool used;
        const char* filter;
    } cases[] = {
        {10.9_usd, 50.2_usd, "", false, "price:[10..50],priceCurrency:USD"},
        {0_usd, 0_usd, "", false, ""},
        {0_usd, 50.9_usd, "", false, "price:[..50],priceCurrency:USD"},
        {25_usd, 0_usd, "", false, "price:[25],priceCurrency:USD"},
        {0.5_usd, 10_usd, "", false, "price:[0..10],priceCurrency:USD"},
        {0_usd, 0_usd, "43215", true, "deliveryPostalCode:43215,conditions:{USED}"},
        {0_usd, 0_usd, "", true, "conditions:{USED}"},
        {25_usd, 150_usd, "43215", true, "price:[25..150],priceCurrency:USD,deliveryPostalCode:43215,conditions:{USED}"},
        {1000000000000_usd, 2000000000000_usd, "", false, "price:[1000000000000..2000000000000],priceCurrency:USD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ebay::search_filter(c.min, c.max, c.postal, c.used), c.filter);
}

TEST(SearchPath, QueryAndFilterAreWholeParameters)
{
    // Spaces become %20 rather than '+', and '&' and '#' are encoded so they stay inside q.
    EXPECT_EQ(ebay::search_path("Nuts & Bolts #5", 0_usd, 0_usd, "", false),
              "/buy/browse/v1/item_summary/search?q=Nuts%20%26%20Bolts%20%235");
    EXPECT_EQ(ebay::search_path("Honda CBR600RR front brake caliper", 25_usd, 150_usd, "43215", true),
              "/buy/browse/v1/item_summary/search?q=Honda%20CBR600RR%20front%20brake%20caliper"
              "&filter=price%3A%5B25..150%5D%2CpriceCurrency%3AUSD%2CdeliveryPostalCode%3A43215%2Cconditions%3A%7BUSED%7D");
    // The '&' inside the postal code is encoded into the filter value, so it cannot open a second
    // filter parameter. The UTF-8 é becomes %C3%A9.
    EXPECT_EQ(ebay::search_path("a+b=c?d/é", 0_usd, 0_usd, "1&filter=x", false),
              "/buy/browse/v1/item_summary/search?q=a%2Bb%3Dc%3Fd%2F%C3%A9&filter=deliveryPostalCode%3A1%26filter%3Dx");
}

TEST(SearchKey, SixDecimalsAndUsedFlag)
{
    // The key keeps six decimals, unlike the filter. 50 and 50.5 give the same filter but
    // different keys, so each gets its own cached search.
    EXPECT_EQ(ebay::search_key("caliper", 25_usd, 50.5_usd, true), "caliper-25.000000-50.500000-1");
    EXPECT_EQ(ebay::search_key("caliper", 0_usd, 0_usd, false), "caliper-0.000000-0.000000-0");
    EXPECT_NE(ebay::search_key("q", 0_usd, 50_usd, false), ebay::search_key("q", 0_usd, 50.5_usd, false));
}

TEST(SearchReply, ReadsTheFixture)
{
    ebay::search_reply r = ebay::parse_search_reply(rest_fixture("browse-search.json"));
    EXPECT_FALSE(r.errors);
    // The fixture holds six summaries and all are kept.
    ASSERT_EQ(r.rows.size(), 6u);
    const searchresult& first = r.rows[0];
    EXPECT_EQ(first.item_id, "305930148267");
    EXPECT_EQ(first.title, "2013-2023 Honda CBR600RR Right Front Brake Caliper OEM Tokico Clean Pistons");
    EXPECT_EQ(first.url, "https://www.ebay.com/itm/305930148267");
    EXPECT_EQ(first.image_url, "https://i.ebayimg.com/images/g/Lr2AAOSwT8vn4XcP/s-l225.jpg");
    EXPECT_EQ(first.price, 64.99_usd);
    EXPECT_EQ(first.shipping, 12.5_usd);
    EXPECT_EQ(first.seller, "cedarflats_parts");
    EXPECT_EQ(first.date, "");
    // A shipping option that is calculated without a cost gives no shipping amount, which is
    // different from 0.
    EXPECT_EQ(r.rows[1].shipping, std::nullopt);         // calculated, no cost: not free
    EXPECT_EQ(r.rows[2].image_url, "");               // no image
    EXPECT_EQ(r.rows[4].price, 72.86_usd);         // converted price
    EXPECT_EQ(r.rows[4].title, "Right Front Brake Caliper \xc3\x98" "310mm Disc \xe2\x80\x93 Honda CBR600RR 2007-2023 OEM");
    EXPECT_EQ(r.rows[5].shipping, 7.99_usd);       // the first of two options
}

TEST(SearchReply, OddSummaries)
{
    std::string reply = R"({"itemSummaries":[
        {"title":"no id","price":{"value":"5.00"},"itemWebUrl":"u"},
        {"legacyItemId":"1","title":"no price","itemWebUrl":"u"},
        {"legacyItemId":"2","title":"price without value","price":{"currency":"USD"}},
        {"legacyItemId":"3","price":{"value":"abc"},"shippingOptions":[]},
        {"legacyItemId":"4","price":{"value":"9.5"},"shippingOptions":[{"shippingCost":{"value":"3"}}],"image":{}},
        "not an object"
    ]})";
    ebay::search_reply r = ebay::parse_search_reply(reply);
    // The first four summaries lack an id, a price or a numeric value, and the string entry is
    // skipped without throwing. Only item 4 remains.
    ASSERT_EQ(r.rows.size(), 1u);   // "abc" is no price: left out, never $0
    EXPECT_EQ(r.rows[0].item_id, "4");
    EXPECT_EQ(r.rows[0].shipping, 3_usd);
    // An image object without a URL yields an empty image_url.
    EXPECT_EQ(r.rows[0].image_url, "");

    // Amounts read as money; another currency is no dollar price.
    const ebay::search_reply money = ebay::parse_search_reply(R"({"itemSummaries":[
        {"legacyItemId":"1","price":{"value":"1,249.99","currency":"USD"},"shippingOptions":[]},
        {"legacyItemId":"2","price":{"value":"12.34","currency":"GBP"},
         "shippingOptions":[{"shippingCost":{"value":"3.00","currency":"GBP"}}]},
        {"legacyItemId":"3","price":{"value":"NaN"}},
        {"legacyItemId":"4","price":{"value":"1e3"}},
        {"legacyItemId":"5","price":{"value":"7"},"shippingOptions":[{"shippingCost":{"value":"inf"}}]},
        {"legacyItemId":"6","price":{"value":"-5.00","currency":"USD"}},
        {"legacyItemId":"7","price":{"value":"8"},"shippingOptions":[{"shippingCost":{"value":"-2.00"}}]}
    ]})");
    // A signed price is no price (left out) and a signed shipping cost no
    // cost that eBay names: neither lowers a total or the statistics.
    ASSERT_EQ(money.rows.size(), 4u);
    // The thousands separator in "1,249.99" is read. Rows 1, 2, 5 and 7 survive; NaN, 1e3 and
    // -5.00 are not prices.
    EXPECT_EQ(money.rows[0].price, 1249.99_usd);
    EXPECT_EQ(money.rows[0].foreign_price, "");
    // A GBP price is kept only as text, its dollar price stays 0, and its GBP shipping gives no
    // dollar shipping.
    EXPECT_EQ(money.rows[1].foreign_price, "GBP 12.34");
    EXPECT_EQ(money.rows[1].price, 0_usd);
    EXPECT_EQ(money.rows[1].shipping, std::nullopt);
    EXPECT_EQ(money.rows[2].item_id, "5");
    // An infinite shipping cost, like a negative one, gives no shipping amount.
    EXPECT_EQ(money.rows[2].shipping, std::nullopt);
    EXPECT_EQ(money.rows[3].item_id, "7");
    EXPECT_EQ(money.rows[3].price, 8_usd);
    EXPECT_EQ(money.rows[3].shipping, std::nullopt);

    ebay::search_reply e = ebay::parse_search_reply(rest_fixture("browse-search-error.json"));
    // An error reply is flagged with no rows; it does not throw.
    EXPECT_TRUE(e.errors);
    EXPECT_TRUE(e.rows.empty());
    // Text that is not JSON, or an id given as a number instead of a string, throws the JSON
    // library's exception out of the parser.
    EXPECT_THROW(ebay::parse_search_reply("<html>"), nlohmann::json::exception);
    EXPECT_THROW(ebay::parse_search_reply(R"({"itemSummaries":[{"legacyItemId":5,"price":{"value":"1"}}]})"),
                 nlohmann::json::exception);
}

TEST(SearchItems, AsksBrowseWithTheToken)
{
    ebay_env env;
    auto rows = ebay::search_items("user-token", "Nuts & Bolts #5", "", "43215", 10.9_usd, 50.2_usd, true);
    EXPECT_EQ(rows.size(), 32u);   // the demo's offers
    auto got = env.server().received(search_path);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].header("Authorization"), "Bearer user-token");
    EXPECT_EQ(got[0].params.at("q"), "Nuts & Bolts #5");
    // The server sees the decoded values, and exactly two parameters reach it: q and filter.
    EXPECT_EQ(got[0].params.at("filter"), "price:[10..50],priceCurrency:USD,deliveryPostalCode:43215,conditions:{USED}");
    EXPECT_EQ(got[0].params.size(), 2u);
    // A successful search raises no notice.
    EXPECT_TRUE(env.notices.notices().empty());
}

TEST(SearchItems, ErrorReplyIsShown)
{
    ebay_env env;
    std::string reply = rest_fixture("browse-search-error.json");
    env.server().script("GET", search_path, {401, reply, "application/json", {}, 1});
    // A 401 gives no rows and a single notice whose text is eBay's error message, not the raw
    // JSON.
    EXPECT_TRUE(ebay::search_items("t", "caliper", "", "", 0_usd, 0_usd, false).empty());
    auto texts = env.notices.texts();
    ASSERT_EQ(texts.size(), 1u);
    // eBay's own words, not its JSON.
    EXPECT_EQ(texts[0], "Failed to get search results. eBay response:\nThe access token in the Authorization header is "
                        "expired or not valid. Renew the token and send the request again.");
    EXPECT_EQ(env.notices.notices()[0].caption, "Message");
}

TEST(SearchCached, OneRequestPerSearch)
{
    ebay_env env;
    // searchcache is process-wide; without clearing it, an earlier test's results would answer
    // these calls with no request.
    searchcache.locked()->clear();
    auto count = [&env] { return env.server().received(search_path).size(); };

    auto first = ebay::search_cached("t", "caliper", "a", "43215", 25_usd, 50_usd, true);
    auto again = ebay::search_cached("t", "caliper", "b", "43215", 25_usd, 50_usd, true);   // the unused argument differs
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(again.size(), first.size());
    // The second call returns the cached rows, not a new fetch.
    EXPECT_EQ(again[0].item_id, first[0].item_id);
    // The overload without the fourth argument reaches the same cache entry.
    ebay::search_cached("t", "caliper", "43215", 25_usd, 50_usd, true);
    EXPECT_EQ(count(), 1u);

    ebay::search_cached("t", "caliper", "", "43215", 25_usd, 50.5_usd, true);
    ebay::search_cached("t", "caliper", "", "43215", 25_usd, 50_usd, false);
    // A max of 50.5 and a change of condition are new keys, so each one costs a request.
    EXPECT_EQ(count(), 3u);

    // An empty answer is kept; an error answer is not; a failed search keeps nothing.
    env.server().script("GET", search_path, {200, R"({"total":0})", "application/json", {}, 1});
    EXPECT_TRUE(ebay::search_cached("t", "nothing", "", "", 0_usd, 0_usd, false).empty());
    EXPECT_TRUE(ebay::search_cached("t", "nothing", "", "", 0_usd, 0_usd, false).empty());
    // The empty reply is cached, so the repeat costs nothing: 3 then 4 requests.
    EXPECT_EQ(count(), 4u);

    env.server().script("GET", search_path, {401, rest_fixture("browse-search-error.json"), "application/json", {}, 1});
    EXPECT_TRUE(ebay::search_cached("t", "refused", "", "", 0_usd, 0_usd, false).empty());
    // The error reply was not cached. The scripted reply answers once, so the retry reaches the
    // demo reply: 32 rows and 6 requests.
    EXPECT_EQ(ebay::search_cached("t", "refused", "", "", 0_usd, 0_usd, false).size(), 32u);
    EXPECT_EQ(count(), 6u);

    env.server().script("GET", search_path, {200, "<html>", "text/html", {}, 1});
    // A non-JSON body surfaces as platform::reply_error, and the retry fetches again, making 8
    // requests.
    EXPECT_THROW(ebay::search_cached("t", "broken", "", "", 0_usd, 0_usd, false), platform::reply_error);
    EXPECT_EQ(ebay::search_cached("t", "broken", "", "", 0_usd, 0_usd, false).size(), 32u);
    EXPECT_EQ(count(), 8u);
    searchcache.locked()->clear();
}
