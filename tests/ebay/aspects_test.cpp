#include "ebay/aspects.h"
#include "ebaytest.h"
#include "support/stalledserver.h"
#include "platform/outages.h"
#include "support/waiting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

using namespace ebaytest;
using testing::ElementsAre;

// The aspect cache lives for the whole process: every test asks for
// categories of its own.

namespace {

const char* const user_token = "user-token";
// Every aspects request in these tests goes to this path, with the category as query parameter.
const std::string aspects_path = "/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category";

// Requests without a category_id parameter, or with another category, are not counted.
size_t asked(testing_support::standin_fixture& standin, unsigned category)
{
    size_t n = 0;
    for (const auto& r : standin.server().received(aspects_path))
        if (r.params.count("category_id") && r.params.at("category_id") == std::to_string(category))
            ++n;
    return n;
}

}

TEST(EbayAspects, ParseTable)
{
    const ebay::aspectmap fixture_map = ebay::parse_aspects(fixture("rest/taxonomy-aspects-33563.json"));
    EXPECT_EQ(fixture_map.size(), 8u);
    // Neither part-number aspect comes through into the map.
    EXPECT_EQ(fixture_map.count("Manufacturer Part Number"), 0u);
    EXPECT_EQ(fixture_map.count("Interchange Part Number"), 0u);
    ASSERT_EQ(fixture_map.count("Brand"), 1u);
    EXPECT_EQ(fixture_map.at("Brand").front(), "ACDelco");
    EXPECT_EQ(fixture_map.at("Brand").back(), "Wagner");

    // A repeated name keeps only its last values, an empty value list still makes an entry and an
    // aspect with no value list makes none, so two entries remain.
    const ebay::aspectmap m = ebay::parse_aspects(R"({"aspects":[
        {"localizedAspectName":"Side","aspectValues":[{"localizedValue":"Left"},{"localizedValue":"Right"}]},
        {"localizedAspectName":"Empty","aspectValues":[]},
        {"localizedAspectName":"Free text"},
        {"localizedAspectName":"Side","aspectValues":[{"localizedValue":"Front"}]}]})");
    EXPECT_EQ(m.size(), 2u);
    EXPECT_THAT(m.at("Side"), ElementsAre("Front"));
    EXPECT_TRUE(m.at("Empty").empty());
    // A reply with no aspects array gives an empty map; text that is not JSON, or a name that is
    // not a string, throws.
    EXPECT_TRUE(ebay::parse_aspects(R"({"categoryTreeId":"100"})").empty());
    EXPECT_THROW(ebay::parse_aspects("not json"), std::exception);
    EXPECT_THROW(ebay::parse_aspects(R"({"aspects":[{"localizedAspectName":5,"aspectValues":[]}]})"), std::exception);
}

TEST(EbayAspects, SynchronousCallsAskOnce)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    // The second call is served from the cache; the one request carries the category as query and
    // the user token as a Bearer header.
    const ebay::aspectmap first = ebay::get_aspects(user_token, 900001);
    const ebay::aspectmap second = ebay::get_aspects(user_token, 900001);
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(asked(standin, 900001), 1u);
    const auto got = standin.server().received(aspects_path);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].target, aspects_path + "?category_id=900001");
    EXPECT_EQ(got[0].header("Authorization"), std::string("Bearer ") + user_token);
}

TEST(EbayAspects, AsynchronousThenCached)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    std::promise<ebay::aspectmap> delivered;
    std::thread::id done_thread;
    // For an uncached category the call returns an empty map at once and the callback later gets
    // the loaded map on another thread.
    const ebay::aspectmap at_once = ebay::get_aspects(user_token, 900002, [&](const ebay::aspectmap& m) {
        done_thread = std::this_thread::get_id();
        delivered.set_value(m);
    });
    EXPECT_TRUE(at_once.empty());
    auto f = delivered.get_future();
    ASSERT_EQ(f.wait_for(testing_support::fault_deadline), std::future_status::ready);
    EXPECT_EQ(f.get().size(), 8u);
    EXPECT_NE(done_thread, std::this_thread::get_id());

    // Now cached: a synchronous call and an asynchronous one ask nothing.
    EXPECT_EQ(ebay::get_aspects(user_token, 900002).size(), 8u);
    bool called_here = false;
    // Once cached, the callback runs on the calling thread before the call returns, and the map is
    // also returned.
    EXPECT_EQ(ebay::get_aspects(user_token, 900002, [&](const ebay::aspectmap& m) { called_here = m.size() == 8; }).size(), 8u);
    EXPECT_TRUE(called_here);
    EXPECT_EQ(asked(standin, 900002), 1u);
}

TEST(EbayAspects, WhilePendingCallsGetAnEmptyMap)
{
    testing_support::temp_home home;
    testing_support::loopback_server slow;
    std::promise<void> go;
    std::shared_future<void> gate = go.get_future().share();
    std::atomic<int> requests{0};
    const std::string body = fixture("rest/taxonomy-aspects-33563.json");
    // The handler blocks on the gate, so the first load stays pending until go is set.
    slow.http().Get(aspects_path, [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        gate.wait();
        res.set_content(body, "application/json");
    });
    slow.start();
    use_ebay_at(slow.base_url());

    std::promise<size_t> first;
    EXPECT_TRUE(ebay::get_aspects(user_token, 900003, [&](const ebay::aspectmap& m) { first.set_value(m.size()); }).empty());
    bool second_called = false;
    size_t second_size = 99;
    // A second call for the pending category gets an empty map, both returned and passed at once
    // to its callback, and starts no second request.
    EXPECT_TRUE(ebay::get_aspects(user_token, 900003, [&](const ebay::aspectmap& m) {
                    second_called = true;
                    second_size = m.size();
                }).empty());
    EXPECT_TRUE(second_called);
    EXPECT_EQ(second_size, 0u);
    go.set_value();
    auto f = first.get_future();
    ASSERT_EQ(f.wait_for(testing_support::fault_deadline), std::future_status::ready);
    EXPECT_EQ(f.get(), 8u);
    EXPECT_EQ(requests.load(), 1);
}

TEST(EbayAspects, FailureThenRetry)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;
    use_ebay_at(standin.base_url());

    // Synchronous: the error is raised and nothing is cached.
    standin.server().script("GET", aspects_path, {500, "{}", "application/json", {}, 1});
    try {
        ebay::get_aspects(user_token, 900004);
        ADD_FAILURE() << "no exception";
    } catch (const platform::unreachable_error& e) {
        // eBay out of service: its outage, told once.
        EXPECT_THAT(e.what(), testing::HasSubstr("the item specifics were not loaded.\nIt is out of service"));
    }
    // The next call asks again and gets the normal reply, so nothing was cached from the failure.
    EXPECT_EQ(ebay::get_aspects(user_token, 900004).size(), 8u);
    EXPECT_EQ(asked(standin, 900004), 2u);

    // Asynchronous, eBay refuses: reported, done not called, the next call asks again.
    standin.server().script("GET", aspects_path, {503, "{}", "application/json", {}, 1});
    bool done_called = false;
    EXPECT_TRUE(ebay::get_aspects(user_token, 900005, [&](const ebay::aspectmap&) { done_called = true; }).empty());
    // The second notice belongs to this failure; the first came from the synchronous one above.
    ASSERT_TRUE(notices.wait_for(2));
    EXPECT_THAT(notices.texts()[1], testing::HasSubstr("It is out of service."));
    EXPECT_FALSE(done_called);
    // The placeholder goes with the failure callback, just after the notice:
    // until then a call still gets the empty map of a pending load.
    EXPECT_TRUE(testing_support::eventually([&] { return ebay::get_aspects(user_token, 900005).size() == 8u; }));
    EXPECT_EQ(asked(standin, 900005), 2u);

    // Asynchronous, a reply that is not JSON: the same.
    standin.server().script("GET", aspects_path, {200, "<html/>", "text/html", {}, 1});
    EXPECT_TRUE(ebay::get_aspects(user_token, 900006, [&](const ebay::aspectmap&) { done_called = true; }).empty());
    ASSERT_TRUE(notices.wait_for(3));
    EXPECT_FALSE(done_called);
    EXPECT_EQ(ebay::get_aspects(user_token, 900006).size(), 8u);
}

TEST(EbayAspects, TransferFailureThenRetry)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    // No server listens on this port, so the transfer itself fails and is reported as a notice.
    use_ebay_at("http://127.0.0.1:" + std::to_string(testing_support::unused_port()));
    bool done_called = false;
    EXPECT_TRUE(ebay::get_aspects(user_token, 900007, [&](const ebay::aspectmap&) { done_called = true; }).empty());
    ASSERT_TRUE(notices.wait_for(1));
    // The placeholder goes with the failure callback, just after the notice.
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    EXPECT_TRUE(testing_support::eventually(
        [&] { return asked(standin, 900007) != 0 || !ebay::get_aspects(user_token, 900007).empty(); }));
    EXPECT_EQ(asked(standin, 900007), 1u);
    EXPECT_EQ(ebay::get_aspects(user_token, 900007).size(), 8u);
    EXPECT_FALSE(done_called);
}

// A request that eBay is slow to answer does not hold up a call that finds
// its category cached (the part editor's, on the GUI thread); the slow one
// is cached once it arrives.
TEST(EbayAspects, ASlowRequestDoesNotHoldUpCachedCategories)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::stalled_server slow(standin.base_url());
    use_ebay_at(slow.base_url());
    // Category 900011 is cached before any request is held.
    ASSERT_EQ(ebay::get_aspects(user_token, 900011).size(), 8u);
    slow.hold(aspects_path);

    std::future<ebay::aspectmap> stalled =
        std::async(std::launch::async, [] { return ebay::get_aspects(user_token, 900012); });
    // Waits until the request for 900012 is held, so the lookups below run while it is in flight.
    ASSERT_TRUE(testing_support::eventually([&] { return slow.waiting() == 1; }));
    EXPECT_TRUE(testing_support::finishes([] { ebay::get_aspects(user_token, 900011); }))
        << "a cached category waited for another category's request";
    bool delivered = false;
    // The callback form for a cached category also delivers before returning, with the request
    // still held.
    ebay::get_aspects(user_token, 900011, [&](const ebay::aspectmap& m) { delivered = m.size() == 8u; });
    EXPECT_TRUE(delivered);

    // Once released, the stalled call returns the map and later calls find 900012 cached without
    // asking again.
    slow.release();
    EXPECT_EQ(stalled.get().size(), 8u);
    EXPECT_EQ(asked(standin, 900012), 1u);
    EXPECT_EQ(ebay::get_aspects(user_token, 900012).size(), 8u);
    EXPECT_EQ(asked(standin, 900012), 1u);
}
