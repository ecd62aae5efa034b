/*
 * Tests the vehicle compatibility client. compatibility_request builds the JSON body asking for
 * the next property (Make, Model, Submodel, then Year) from the values already chosen.
 * read_compatibility_values and compatibility_error_text read the replies.
 * get_compatibility_values sends the request through ebay_env's server and raises runtime_error on
 * a refusal or an unusable reply. The server records every request it receives and env records
 * notices, so the tests check the method, body and headers sent and how many notices were raised.
 */
#include "ebay/compatibility.h"
#include "ebaytest.h"
#include "listingenv.h"
#include "support/ebayreplies.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using listing_test::ebay_env;

using ebaytest::rest_fixture;

namespace {

// Used both to find recorded requests and to script replies for that endpoint.
const char* const values_path = "/sell/metadata/v1/compatibilities/get_compatibility_property_values";

}

TEST(CompatibilityRequest, BytesPerProperty)
{
    // A null submodel means none chosen yet; an empty string means "no submodel", which moves the
    // request on to Year.
    struct {
        const char* make;
        const char* model;
        const char* submodel;
        std::string body;
    } cases[] = {
        {"", "", nullptr, R"({"categoryId":"177946","propertyName":"Make"})"},
        {"", "CBR600RR", "ABS", R"({"categoryId":"177946","propertyName":"Make"})"},
        {"Honda", "", nullptr,
         R"({"categoryId":"177946","propertyFilters":[{"propertyName":"Make","propertyValue":"Honda"}],"propertyName":"Model"})"},
        {"Honda", "CBR600RR", nullptr,
         R"({"categoryId":"177946","propertyFilters":[{"propertyName":"Make","propertyValue":"Honda"},)"
         R"({"propertyName":"Model","propertyValue":"CBR600RR"}],"propertyName":"Submodel"})"},
        {"Honda", "CBR600RR", "",
         R"({"categoryId":"177946","propertyFilters":[{"propertyName":"Make","propertyValue":"Honda"},)"
         R"({"propertyName":"Model","propertyValue":"CBR600RR"}],"propertyName":"Year"})"},
        {"Honda", "CBR600RR", "ABS", rest_fixture("compatibility-request-year.json")},
        {"A \"B\" & C", "M\\1", nullptr,
         R"({"categoryId":"177946","propertyFilters":[{"propertyName":"Make","propertyValue":"A \"B\" & C"},)"
         R"({"propertyName":"Model","propertyValue":"M\\1"}],"propertyName":"Submodel"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ebay::compatibility_request("177946", c.make, c.model, c.submodel), c.body);
}

TEST(CompatibilityReply, Values)
{
    auto makes = ebay::read_compatibility_values(rest_fixture("compatibility-values-make.json"));
    // Values are kept in reply order.
    ASSERT_EQ(makes.size(), 15u);
    EXPECT_EQ(makes.front(), "Aprilia");
    EXPECT_EQ(makes.back(), "Yamaha");
    auto years = ebay::read_compatibility_values(rest_fixture("compatibility-values-year.json"));
    EXPECT_EQ(years.front(), "2009");
    // A reply without propertyValues gives no values; a non-object entry or text that is not JSON
    // throws nlohmann's exception.
    EXPECT_TRUE(ebay::read_compatibility_values(R"({"propertyName":"Year"})").empty());
    EXPECT_THROW(ebay::read_compatibility_values(R"({"propertyValues":[2009]})"), nlohmann::json::exception);
    EXPECT_THROW(ebay::read_compatibility_values("<html>"), nlohmann::json::exception);
    // longMessage is chosen over message when both are present.
    EXPECT_EQ(ebay::compatibility_error_text(400, R"({"errors":[{"errorId":1,"message":"Bad","longMessage":"Bad category."}]})"),
              "Bad category.");
    // For 503 a fixed text is given and the reply body is not used.
    EXPECT_EQ(ebay::compatibility_error_text(503, "busy"), "eBay is out of service.");   // its words not quoted
}

TEST(CompatibilityValues, SynchronousAgainstTheDemoVehicles)
{
    ebay_env env;
    // The demo server answers from its own vehicle data, so Honda VTX1300 gives submodels and,
    // with R, years.
    EXPECT_EQ(ebay::get_compatibility_values("user-token", "177946", "Honda", "VTX1300", nullptr),
              (std::vector<std::string>{"C", "R", "S"}));
    EXPECT_EQ(ebay::get_compatibility_values("user-token", "177946", "Honda", "VTX1300", "R"),
              (std::vector<std::string>{"2004", "2005", "2006", "2007", "2008"}));
    auto makes = ebay::get_compatibility_values("user-token", "177946", "", "", nullptr);
    EXPECT_NE(std::find(makes.begin(), makes.end(), "Honda"), makes.end());

    auto got = env.server().received(values_path);
    // Each of the three calls made exactly one request, in call order, so got[1] is the years
    // request.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].method, "POST");
    // The body sent is exactly what compatibility_request builds for the same values.
    EXPECT_EQ(got[1].body, ebay::compatibility_request("177946", "Honda", "VTX1300", "R"));
    EXPECT_EQ(got[1].header("Content-Type"), "application/json");
    EXPECT_EQ(got[1].header("X-EBAY-C-MARKETPLACE-ID"), "EBAY_MOTORS_US");
    EXPECT_EQ(got[1].header("Authorization"), "Bearer user-token");
}

TEST(CompatibilityValues, SynchronousEdgeCases)
{
    ebay_env env;
    // Category 6763 has no compatibility: nothing is asked.
    EXPECT_TRUE(ebay::get_compatibility_values("t", "6763", "Honda", "", nullptr).empty());
    EXPECT_TRUE(env.server().received().empty());
    // A refusal or an error reply is reported, never read as "no vehicles";
    // eBay out of service is its outage, a reply that is no answer never
    // reaches the reader.
    struct {
        unsigned status;
        const char* reply;
        const char* what;
    } const refusals[] = {
        {500, R"({"errors":[{"errorId":2}]})",
         "cannot be reached: the compatibility values were not loaded.\nIt is out of service."},
        {200, R"({"errors":[{"errorId":3,"longMessage":"Bad filter."}]})", "Failed to get compatibility values: Bad filter."},
        {400, R"({"errors":[{"errorId":35002,"message":"Bad category."}]})",
         "Failed to get compatibility values: Bad category."},
        {404, "", "eBay gave no usable answer: the compatibility values were not loaded.\n(the answer is not JSON)"},
        {200, "<html>", "eBay gave no usable answer: the compatibility values were not loaded.\n(a web page came"},
        {200, R"({"propertyValues":[{"value":"VTX1300"}]})",
         "eBay gave no usable answer: the compatibility values were not loaded.\n(the answer holds no compatibility"},
    };
    for (const auto& r : refusals) {
        // Each case scripts the next reply to the values endpoint with its status and body.
        env.server().script("POST", values_path, {int(r.status), r.reply, "application/json", {}, 1});
        try {
            ebay::get_compatibility_values("t", "177946", "Honda", "", nullptr);
            ADD_FAILURE() << "no error for " << r.reply;
        } catch (const std::runtime_error& e) {
            // Only part of the message is matched, so the shared wording around each reason may
            // change.
            EXPECT_THAT(e.what(), testing::HasSubstr(r.what));
        }
    }
    // The outage's one notice; the others are their caller's to tell.
    EXPECT_EQ(env.notices.notices().size(), 1u);
}
