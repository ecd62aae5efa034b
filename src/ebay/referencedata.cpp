/*
 * Builds the requests for eBay's reference data and returns each reply as it came. The XML Trading
 * calls go through call on site 100. Each REST read sets a not_done phrase and registers an
 * accepted shape with expect_rest_json before it sends. checked_rest_get turns a non-2xx status
 * into failure files plus an exception. The shape checks judge only successes, so the refusals in
 * refusals_read reach the code that reads eBay's message. The discount profiles are the one
 * asynchronous request, and they answer through callbacks.
 */
#include "ebay/referencedata.h"

#include "ebay/request.h"
#include "ebay/xml.h"
#include "platform/failurefiles.h"
#include "platform/noanswerwords.h"

#include <nlohmann/json.hpp>

namespace ebay {

namespace {

const char* const xml_head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Any 2xx counts, so 200 and 204 both pass while 199 and 300 do not.
bool success(unsigned status)
{
    return status >= 200 && status <= 299;
}

// eBay's message from a REST error reply ({"errors":[{"longMessage"...}]}),
// empty when the reply has none.
std::string rest_error_message(const std::string& reply)
{
    // Parsing without exceptions turns a malformed reply into a discarded value, which is not an
    // object, so the result is empty and nothing is thrown.
    const nlohmann::json j = nlohmann::json::parse(reply, nullptr, false);
    if (!j.is_object() || !j.contains("errors") || !j["errors"].is_array() || j["errors"].empty())
        return {};
    // Only the first error is read, preferring longMessage; an empty longMessage falls back to
    // message, e.g. {"errors":[{"longMessage":"","message":"Bad token"}]} gives "Bad token".
    const nlohmann::json& e = j["errors"][0];
    for (const char* key : {"longMessage", "message"})
        if (e.is_object() && e.contains(key) && e[key].is_string() && !e[key].get<std::string>().empty())
            return e[key].get<std::string>();
    return {};
}

}

std::string get_details(const std::string& token)
{
    const std::string body = std::string(xml_head) +
                             "<GeteBayDetailsRequest xmlns='urn:ebay:apis:eBLBaseComponents'>"
                             "<DetailName>ShippingCarrierDetails</DetailName>"
                             "<DetailName>ShippingServiceDetails</DetailName>"
                             "<DetailName>ShippingLocationDetails</DetailName>"
                             "<DetailName>ExcludeShippingLocationDetails</DetailName>"
                             "<DetailName>ProductDetails</DetailName>"
                             "</GeteBayDetailsRequest>";
    return call(token, "GeteBayDetails", body, 100);
}

std::string get_store(const std::string& token, const std::string& user_id)
{
    // The user id is escaped as XML text, so a character such as < or & cannot break the request
    // body.
    const std::string body = std::string(xml_head) +
                             "<GetStoreRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\"><UserID>" +
                             xml_escape(user_id) + "</UserID></GetStoreRequest>";
    return call(token, "GetStore", body, 100);
}

namespace {

// eBay's refusals of a reference read (a 4xx naming its errors) reach the
// reader, which says eBay's message.
const std::initializer_list<unsigned> refusals_read = {400, 401, 403, 404, 409};

// The shape of an answer: a JSON object whose `member` is an array (or,
// when `may_lack`, absent), each element an object.
rest_shape array_of_objects(const char* member, bool may_lack, const char* what)
{
    // A non-2xx status counts as no problem, so eBay's refusal gets through to checked_rest_get.
    // For a 2xx an empty string means the shape holds. With member "itemConditionPolicies",
    // {"itemConditionPolicies":[{}]} passes, while [1] or a missing member gives "the answer holds
    // no item conditions". With may_lack set, a missing member passes.
    return [member, may_lack, what](unsigned status, const nlohmann::json& j) {
        if (status < 200 || status > 299)
            return std::string();
        if (!j.is_object())
            return std::string("the answer holds no ") + what;
        const auto found = j.find(member);
        if (found == j.end())
            return may_lack ? std::string() : std::string("the answer holds no ") + what;
        if (!found->is_array())
            return std::string("the answer holds no ") + what;
        for (const nlohmann::json& e : *found)
            if (!e.is_object())
                return std::string("the answer holds no ") + what;
        return std::string();
    };
}

// Sends a REST GET whose reply is stored as it came (its door let only
// JSON of the right shape through, or eBay's refusals). A refusal writes
// both failure files and throws std::runtime_error with eBay's message or
// "Failed to get <what>: <status>".
std::string checked_rest_get(RestRequest& request, const char* what)
{
    const std::string reply = request.send();
    const unsigned status = request.status_code();
    if (success(status))
        return reply;
    // With no message from eBay, the text comes from the status, e.g. "Failed to get category
    // conditions: " followed by said_of's words and a full stop. The failure files are written in
    // both cases before the throw.
    std::string message = rest_error_message(reply);
    if (message.empty())
        message = std::string("Failed to get ") + what + ": " + platform::said_of("eBay", platform::no_answer_words(status)) +
                  ".";
    platform::write_failure_files("GET " + request.path, reply,
                                  platform::status_line(status, request.status_text().utf8_string()));
    throw std::runtime_error(message);
}

}

std::string get_category_features(const std::string& token, int category_id)
{
    // The category id goes inside braces in the filter, e.g. 6030 gives filter=categoryIds:{6030}.
    RestRequest request(service::api,
                        "/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies?filter=categoryIds:{" +
                            std::to_string(category_id) + "}",
                        token);
    request.not_done = "the item conditions were not loaded";
    expect_rest_json(request, refusals_read,
                     array_of_objects("itemConditionPolicies", false, "item conditions"));
    return checked_rest_get(request, "category conditions");
}

std::string get_category_mappings(const std::string& token)
{
    RestRequest request(service::api, "/commerce/taxonomy/v1/category_tree/100/get_expired_categories", token);
    request.not_done = "the expired categories were not loaded";
    expect_rest_json(request, refusals_read, [](unsigned status, const nlohmann::json& j) {
        // The base check runs first. Only when it passes and the member is present are the
        // elements, by then known to be objects, checked for both ids, so an answer without
        // expiredCategories is accepted.
        std::string problem = array_of_objects("expiredCategories", true, "category mappings")(status, j);
        if (problem.empty() && j.is_object() && j.contains("expiredCategories"))
            for (const nlohmann::json& e : j["expiredCategories"])
                if (!e.contains("fromCategoryId") || !e.contains("toCategoryId"))
                    return std::string("the answer holds no category mappings");
        return problem;
    });
    return checked_rest_get(request, "category mappings");
}

std::string get_category_tree(const std::string& token)
{
    RestRequest request(service::api, "/commerce/taxonomy/v1/category_tree/100/get_category_subtree?category_id=6028",
                        token);
    request.not_done = "the categories were not loaded";
    expect_rest_json(request, refusals_read, [](unsigned status, const nlohmann::json& j) {
        if (success(status) && (!j.is_object() || !j.contains("categorySubtreeNode") || !j["categorySubtreeNode"].is_object()))
            return std::string("the answer holds no category tree");
        return std::string();
    });
    // Sends directly instead of through checked_rest_get, so a failure writes no failure files and
    // eBay's own message is not read; the thrown text comes from the status words alone.
    const std::string reply = request.send();
    const unsigned status = request.status_code();
    if (!success(status))
        throw std::runtime_error("Failed to get category specifics: " +
                                 platform::said_of("eBay", platform::no_answer_words(status)) + ".");
    return reply;
}

void get_shipping_discount_profiles(const char* token, std::function<void(HttpRequest*, const std::string&)> done,
                                    std::function<void()> failed)
{
    // A null token is sent as an empty string. The request is made on the heap and handed to
    // send_async, and nothing here deletes it.
    auto* request = new TradingRequest(token ? token : "", "GetShippingDiscountProfiles", 100);
    request->body = std::string(xml_head) +
                    "<GetShippingDiscountProfilesRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
                    "<WarningLevel>High</WarningLevel></GetShippingDiscountProfilesRequest>";
    // The wrapper keeps an empty failed from being called and drops the request and reply it
    // receives.
    request->send_async(std::move(done), [failed = std::move(failed)](HttpRequest*, const std::string&) {
        if (failed)
            failed();
    });
}

}
