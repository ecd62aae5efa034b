/*
 * Tests the eBay reference-data calls. The Trading calls are posted as XML to `/ws/api.dll` with
 * call-name, site and token headers, and the REST calls cover item conditions, expired categories
 * and a category subtree. Each test first makes a `temp_home` and points the client at a local
 * test server with `use_ebay_at`, then checks the recorded requests and compares the returned text
 * with fixtures. The error tests script failure replies and check the message text. They also
 * check that `last_failed_reply.xml` holds the raw body, and that the token never shows up in
 * `last_failed_request.xml`.
 */
#include "ebay/referencedata.h"
#include "ebaytest.h"
#include "support/deadline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

using namespace ebaytest;
using testing::HasSubstr;

namespace {
// Every call here sends this token, so it can be looked for in the headers and must be absent from
// the failure files.
const char* const reference_token = "user-token";
}

TEST(EbayReferenceData, TradingCallsSendTheirRequests)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    struct row {
        const char* call;
        std::function<std::string()> run;
        std::string body;
        std::string fixture;
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // The GetStore user id holds an `&`, which must be escaped as `&amp;` in the body. The two
    // bodies also differ in quote style around xmlns, so each is compared exactly.
    const row rows[] = {
        {"GeteBayDetails", [] { return ebay::get_details(reference_token); },
         head + "<GeteBayDetailsRequest xmlns='urn:ebay:apis:eBLBaseComponents'>"
                "<DetailName>ShippingCarrierDetails</DetailName><DetailName>ShippingServiceDetails</DetailName>"
                "<DetailName>ShippingLocationDetails</DetailName><DetailName>ExcludeShippingLocationDetails</DetailName>"
                "<DetailName>ProductDetails</DetailName></GeteBayDetailsRequest>",
         "trading/GeteBayDetails.xml"},
        {"GetStore", [] { return ebay::get_store(reference_token, "ridge&line"); },
         head + "<GetStoreRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\"><UserID>ridge&amp;line</UserID>"
                "</GetStoreRequest>",
         "trading/GetStore.xml"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.call);
        // Cleared so that each row's single-request check sees only the request its own call sent.
        standin.server().clear_received();
        EXPECT_EQ(r.run(), fixture(r.fixture));
        const auto got = standin.server().received("/ws/api.dll");
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].header("X-EBAY-API-CALL-NAME"), r.call);
        EXPECT_EQ(got[0].header("X-EBAY-API-SITEID"), "100");
        EXPECT_EQ(got[0].header("X-EBAY-API-IAF-TOKEN"), reference_token);
        EXPECT_EQ(got[0].body, r.body);
    }
}

TEST(EbayReferenceData, ShippingDiscountProfilesAreAsynchronous)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    std::promise<std::pair<unsigned, std::string>> arrived;
    // This call returns its result through a callback rather than a return value. The promise
    // carries the status and the reply out of the callback.
    ebay::get_shipping_discount_profiles(reference_token, [&](HttpRequest* r, const std::string& reply) {
        arrived.set_value({r->status_code(), reply});
    });
    auto f = arrived.get_future();
    // Waiting is limited to fault_deadline, so a callback that never runs fails the test instead
    // of hanging it.
    ASSERT_EQ(f.wait_for(testing_support::fault_deadline), std::future_status::ready);
    const auto [status, reply] = f.get();
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(reply, fixture("trading/GetShippingDiscountProfiles.xml"));
    const auto got = standin.server().received("/ws/api.dll");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("X-EBAY-API-CALL-NAME"), "GetShippingDiscountProfiles");
    EXPECT_EQ(got[0].body, "<?xml version=\"1.0\" encoding=\"utf-8\"?><GetShippingDiscountProfilesRequest "
                           "xmlns=\"urn:ebay:apis:eBLBaseComponents\"><WarningLevel>High</WarningLevel>"
                           "</GetShippingDiscountProfilesRequest>");
}

TEST(EbayReferenceData, RestReplacementsOfRetiredCalls)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());

    // The category id becomes the filter "categoryIds:{6755}" on the EBAY_MOTORS_US
    // condition-policy path.
    const std::string conditions = ebay::get_category_features(reference_token, 6755);
    EXPECT_THAT(conditions, HasSubstr("\"conditionDescription\": \"For parts or not working\""));
    auto got = standin.server().received("/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].params.at("filter"), "categoryIds:{6755}");
    EXPECT_EQ(got[0].header("Authorization"), std::string("Bearer ") + reference_token);

    EXPECT_EQ(ebay::get_category_mappings(reference_token), fixture("rest/taxonomy-expired-categories.json"));
    got = standin.server().received("/commerce/taxonomy/v1/category_tree/100/get_expired_categories");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("Authorization"), std::string("Bearer ") + reference_token);

    EXPECT_EQ(ebay::get_category_tree(reference_token), fixture("rest/taxonomy-subtree-6028.json"));
    got = standin.server().received("/commerce/taxonomy/v1/category_tree/100/get_category_subtree");
    ASSERT_EQ(got.size(), 1u);
    // The subtree request must carry category_id=6028 in its query, so the full target is compared
    // and not only the path.
    EXPECT_EQ(got[0].target, "/commerce/taxonomy/v1/category_tree/100/get_category_subtree?category_id=6028");
}

TEST(EbayReferenceData, CategoryMappingsErrorsAreReported)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    const std::string path = "/commerce/taxonomy/v1/category_tree/100/get_expired_categories";

    // A reply with warnings only is handed back unchanged.
    const std::string warned = R"({"expiredCategories":[{"fromCategoryId":"1","toCategoryId":"2"}],)"
                               R"("warnings":[{"errorId":1,"message":"note"}]})";
    standin.server().script("GET", path, {200, warned, "application/json", {}, 1});
    // The warnings do not count as errors; the body comes back unchanged.
    EXPECT_EQ(ebay::get_category_mappings(reference_token), warned);

    // eBay's refusal is said in its words; eBay out of service is its
    // outage; a reply that is no answer never reaches the reader.
    struct row {
        int status;
        std::string body;
        std::string message;
        bool read = false;   // read by the reader, which writes the request it sent
    };
    // Only the 401 row passes on eBay's own words. The 500 row also carries JSON errors but must
    // read as an outage, and a 200 whose expiredCategories is an object instead of an array counts
    // as holding no mappings.
    const row rows[] = {
        {401, fixture("rest/browse-search-error.json"),
         "The access token in the Authorization header is expired or not valid. Renew the token and send the "
         "request again.", true},
        {500, R"({"errors":[{"errorId":2,"message":"Internal error"}]})",
         "cannot be reached: the expired categories were not loaded.\nIt is out of service."},
        {503, "<html>Service Unavailable</html>",
         "cannot be reached: the expired categories were not loaded.\nIt is out of service."},
        {200, "<html>not JSON</html>",
         "eBay gave no usable answer: the expired categories were not loaded.\n(a web page came instead of the answer)"},
        {200, R"({"expiredCategories":{"fromCategoryId":"1"}})",
         "eBay gave no usable answer: the expired categories were not loaded.\n(the answer holds no category mappings)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.status);
        // Both failure files are removed first, so what is read after the call was written by this
        // row and not left over from the one before.
        std::remove("last_failed_reply.xml");
        std::remove("last_failed_request.xml");
        standin.server().script("GET", path, {r.status, r.body, "application/json", {}, 1});
        try {
            ebay::get_category_mappings(reference_token);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(r.message));
        }
        // Every row, readable or not, stores the raw body it got.
        EXPECT_EQ(testing_support::read_file("last_failed_reply.xml"), r.body);
        const std::string request = testing_support::read_file("last_failed_request.xml");
        // Only the 401 row reaches the reader that writes out the request it sent, so only that
        // row's request file must name the path.
        if (r.read) {
            EXPECT_THAT(request, HasSubstr(path));
        }
        // Whichever row it is, the request file written on failure must leave the token out.
        EXPECT_EQ(request.find(reference_token), std::string::npos);
    }
}

TEST(EbayReferenceData, ConditionPolicyErrorsAreReportedNotStored)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    const std::string path = "/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies";
    struct {
        int status;
        const char* body;
        const char* message;
    } const rows[] = {
        {400, R"({"errors":[{"errorId":62004,"message":"The category is not valid."}]})", "The category is not valid."},
        {502, "<html>Bad gateway</html>",
         "cannot be reached: the item conditions were not loaded.\nIt is out of service."},
        {200, "<html>login</html>",
         "eBay gave no usable answer: the item conditions were not loaded.\n(a web page came instead of the answer)"},
        {200, R"({"categoryTreeId":"100"})",
         "eBay gave no usable answer: the item conditions were not loaded.\n(the answer holds no item conditions)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.status);
        standin.server().script("GET", path, {r.status, r.body, "application/json", {}, 1});
        try {
            ebay::get_category_features(reference_token, 6755);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(r.message));
        }
        // Each failure still stores the raw reply, even though nothing is kept as the result.
        EXPECT_EQ(testing_support::read_file("last_failed_reply.xml"), r.body);
    }
}

TEST(EbayReferenceData, CategoryTreeNeeds2xx)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    // The 404 has a valid JSON body, but any status outside 2xx must still fail, with the
    // not-found wording.
    standin.server().script("GET", "/commerce/taxonomy/v1/category_tree/100/get_category_subtree",
                            {404, "{}", "application/json", {}, 1});
    try {
        ebay::get_category_tree(reference_token);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to get category specifics: eBay does not know what was asked for.");
    }
}
