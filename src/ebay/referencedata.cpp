#include "ebay/referencedata.h"

#include "ebay/request.h"
#include "ebay/xml.h"
#include "platform/failurefiles.h"

#include <nlohmann/json.hpp>

namespace ebay {

namespace {

const char* const xml_head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

bool success(unsigned status)
{
    return status >= 200 && status <= 299;
}

// eBay's message from a REST error reply ({"errors":[{"longMessage"...}]}),
// empty when the reply has none.
std::string rest_error_message(const std::string& reply)
{
    const nlohmann::json j = nlohmann::json::parse(reply, nullptr, false);
    if (!j.is_object() || !j.contains("errors") || !j["errors"].is_array() || j["errors"].empty())
        return {};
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
    const std::string body = std::string(xml_head) +
                             "<GetStoreRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\"><UserID>" +
                             xml_escape(user_id) + "</UserID></GetStoreRequest>";
    return call(token, "GetStore", body, 100);
}

namespace {

// Sends a REST GET whose reply is stored as it came. An error status or a 2xx
// reply that is not JSON writes both failure files and
// throws std::runtime_error with eBay's message or "Failed to get <what>: ".
std::string checked_rest_get(RestRequest& request, const char* what)
{
    const std::string reply = request.send();
    const unsigned status = request.status_code();
    std::string message;
    if (!success(status)) {
        message = rest_error_message(reply);
        if (message.empty())
            message = std::string("Failed to get ") + what + ": " + std::to_string(status) + " " +
                      request.status_text().utf8_string();
    } else if (status != 204 && !nlohmann::json::accept(reply)) {
        message = std::string("Failed to get ") + what + ": the reply is not JSON";
    }
    if (!message.empty()) {
        platform::write_failure_files("GET " + request.path, reply);
        throw std::runtime_error(message);
    }
    return reply;
}

}

std::string get_category_features(const std::string& token, int category_id)
{
    RestRequest request(service::api,
                        "/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies?filter=categoryIds:{" +
                            std::to_string(category_id) + "}",
                        token);
    return checked_rest_get(request, "category conditions");
}

std::string get_category_mappings(const std::string& token)
{
    RestRequest request(service::api, "/commerce/taxonomy/v1/category_tree/100/get_expired_categories", token);
    return checked_rest_get(request, "category mappings");
}

std::string get_category_tree(const std::string& token)
{
    RestRequest request(service::api, "/commerce/taxonomy/v1/category_tree/100/get_category_subtree?category_id=6028",
                        token);
    const std::string reply = request.send();
    const unsigned status = request.status_code();
    if (!success(status))
        throw std::runtime_error("Failed to get category specifics: " + std::to_string(status) + " " +
                                 request.status_text().utf8_string());
    return reply;
}

void get_shipping_discount_profiles(const char* token, std::function<void(HttpRequest*, const std::string&)> done)
{
    auto* request = new TradingRequest(token ? token : "", "GetShippingDiscountProfiles", 100);
    request->body = std::string(xml_head) +
                    "<GetShippingDiscountProfilesRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
                    "<WarningLevel>High</WarningLevel></GetShippingDiscountProfilesRequest>";
    request->send_async(std::move(done));
}

}
