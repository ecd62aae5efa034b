#include "ebay/categories.h"
#include "ebay/ebaydetails.h"
#include "ebay/referencerefresh.h"
#include "ebaytest.h"

#include <gtest/gtest.h>

using namespace ebaytest;

namespace {

const std::string mappings_path = "/commerce/taxonomy/v1/category_tree/100/get_expired_categories";

// Both tests call this before refreshing; the token stored here is the one the Trading request
// must carry in its IAF header.
void hold_valid_token()
{
    set_ebay_access_token("live-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
}

}

TEST(EbayReferenceRefresh, FetchesOnlyWhatIsUnusable)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    hold_valid_token();
    const std::string good_details = fixture("trading/GeteBayDetails.xml");
    const std::string good_mappings = fixture("rest/taxonomy-expired-categories.json");
    struct row {
        const char* name;
        std::string details;
        std::string mappings;
        bool asks_details;
        bool asks_mappings;
    };
    // In the third row, 33 is the length of "</ExcludeShippingLocationDetails>", so the second
    // substr resumes just past the closing tag. Details without that element count as unusable,
    // and so does an empty expiredCategories array.
    const row rows[] = {
        {"nothing stored", "", "", true, true},
        {"both usable", good_details, good_mappings, false, false},
        {"no excluded locations",
         good_details.substr(0, good_details.find("<ExcludeShippingLocationDetails>")) +
             good_details.substr(good_details.rfind("</ExcludeShippingLocationDetails>") + 33),
         good_mappings, true, false},
        {"details that do not parse", "<GeteBayDetailsResponse>", good_mappings, true, false},
        {"mappings that do not parse", good_details, "{\"expiredCategories\":", false, true},
        {"no mappings", good_details, R"({"expiredCategories":[]})", false, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        set_ebay_details(r.details);
        write_registry_string(wxString::FromUTF8(r.mappings), "Category Mappings");
        // Cleared on each row so the counts below see only this row's requests.
        standin.server().clear_received();
        ebay::refresh_reference_data();
        const auto trading = standin.server().received("/ws/api.dll");
        EXPECT_EQ(trading.size(), r.asks_details ? 1u : 0u);
        if (r.asks_details) {
            EXPECT_EQ(trading[0].header("X-EBAY-API-IAF-TOKEN"), "live-token");
        }
        EXPECT_EQ(standin.server().received(mappings_path).size(), r.asks_mappings ? 1u : 0u);
        // Whether the data was fetched or kept, both stores end up usable afterwards: shipping
        // services are readable and the fixture's seven mappings are stored.
        EXPECT_FALSE(read_shipping_services().empty());
        EXPECT_EQ(read_category_mappings().size(), 7u);
    }
}

TEST(EbayReferenceRefresh, FailuresReachTheCaller)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    hold_valid_token();
    set_ebay_details(fixture("trading/GeteBayDetails.xml"));
    standin.server().script("GET", mappings_path, {401, fixture("rest/browse-search-error.json"), "application/json", {}, 1});
    EXPECT_THROW(ebay::refresh_reference_data(), std::runtime_error);
    // The scripted 401 answers once; the refresh throws, and no mappings are written.
    EXPECT_TRUE(read_registry_string("Category Mappings").empty());
}
