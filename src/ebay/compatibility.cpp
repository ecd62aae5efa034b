/*
 * Builds eBay's compatibility-property query, sends it and reads its answer.
 * compatibility_property picks the next property from which of make, model and submodel are given.
 * compatibility_request turns that choice into a JSON body with one filter for each value already
 * chosen. get_compatibility_values posts the body, checks the status and the reply's errors
 * member, then reads the values or throws compatibility_error with the text from
 * compatibility_error_text.
 */
#include "ebay/compatibility.h"

#include "ebay/request.h"
#include "platform/noanswerwords.h"
#include "platform/replywords.h"

#include <nlohmann/json.hpp>


namespace ebay {

// A null submodel means none is chosen yet; an empty submodel text still counts as chosen and
// leads to Year.
std::string compatibility_property(const std::string& make, const std::string& model, const char* submodel)
{
    if (make.empty())
        return "Make";
    if (model.empty())
        return "Model";
    if (!submodel)
        return "Submodel";
    return "Year";
}

std::string compatibility_request(const std::string& category_id, const std::string& make,
                                  const std::string& model, const char* submodel)
{
    std::string property = compatibility_property(make, model, submodel);
    nlohmann::ordered_json filters = nlohmann::ordered_json::array();
    auto filter = [&filters](const char* name, const std::string& value) {
        nlohmann::ordered_json f;
        f["propertyName"] = name;
        f["propertyValue"] = value;
        filters.push_back(std::move(f));
    };
    // Asking for Year with make "A", model "B" and submodel "" gives only the filters Make=A and
    // Model=B, because an empty submodel adds no filter.
    if (property != "Make")
        filter("Make", make);
    if (property == "Submodel" || property == "Year")
        filter("Model", model);
    // The submodel is dereferenced only when the property is Year, which compatibility_property
    // chooses only for a non-null submodel.
    if (property == "Year" && *submodel)
        filter("Submodel", submodel);

    nlohmann::ordered_json body;
    body["categoryId"] = category_id;
    if (!filters.empty())
        body["propertyFilters"] = std::move(filters);
    body["propertyName"] = property;
    // Texts that are not valid UTF-8 are replaced rather than refused.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::vector<std::string> read_compatibility_values(const std::string& reply)
{
    nlohmann::json doc = nlohmann::json::parse(reply);
    std::vector<std::string> values;
    auto found = doc.find("propertyValues");
    if (found == doc.end() || found->is_null())
        return values;
    for (const nlohmann::json& value : *found)
        values.push_back(value.get<std::string>());
    return values;
}

std::string compatibility_error_text(unsigned status, const std::string& reply)
{
    std::string reason;
    // Parsed without exceptions, so a reply that is not JSON gives a discarded value and the
    // reason falls back to the status text.
    nlohmann::json doc = nlohmann::json::parse(reply, nullptr, false);
    if (doc.is_object() && doc.contains("errors") && doc["errors"].is_array()) {
        for (const nlohmann::json& e : doc["errors"]) {
            if (!e.is_object())
                continue;
            std::string message;
            // Each error object's longMessage is preferred over its message; objects with neither
            // as text are skipped, and the rest are joined one per line.
            for (const char* member : {"longMessage", "message"})
                if (e.contains(member) && e[member].is_string()) {
                    message = e[member].get<std::string>();
                    break;
                }
            if (message.empty())
                continue;
            if (!reason.empty())
                reason += '\n';
            reason += message;
        }
    }
    // When no message was found, the reason gives only the status in words, followed by a period.
    if (reason.empty())
        reason = platform::said_of("eBay", platform::no_answer_words(status)) + ".";
    return reason;
}

}

namespace ebay {

namespace {

const char* const failed_text = "Failed to get compatibility values: ";

const char* const values_path = "/sell/metadata/v1/compatibilities/get_compatibility_property_values";

// A 2xx reply still counts as an error when it holds a non-empty errors array; a 2xx reply that is
// not JSON does not.
bool is_error_reply(unsigned status, const std::string& reply)
{
    if (status < 200 || status > 299)
        return true;
    nlohmann::json doc = nlohmann::json::parse(reply, nullptr, false);
    return doc.is_object() && doc.contains("errors") && doc["errors"].is_array() && !doc["errors"].empty();
}

}

compatibility_error::compatibility_error(const std::string& reason) : std::runtime_error(failed_text + reason) {}

std::vector<std::string> get_compatibility_values(const std::string& token, const std::string& category_id,
                                                  const std::string& make, const std::string& model,
                                                  const char* submodel)
{
    if (category_id == "6763")
        return {};
    RestRequest request(service::api, values_path, token);
    request.headers += "Content-Type: application/json\r\nX-EBAY-C-MARKETPLACE-ID: EBAY_MOTORS_US\r\n";
    request.verb = "POST";
    request.body = compatibility_request(category_id, make, model, submodel);
    request.not_done = "the compatibility values were not loaded";
    // eBay's refusals (a 4xx naming its errors) are read and said; an answer
    // lists its values as texts (none when absent).
    expect_rest_json(request, {400, 401, 403, 404, 409}, [](unsigned status, const nlohmann::json& j) {
        // A non-2xx status passes this check without complaint, leaving the reply to be turned
        // into compatibility_error after send.
        if (status < 200 || status > 299)
            return std::string();
        // On a 2xx status the check accepts a missing or null propertyValues and otherwise
        // requires an array of strings, which is the shape read_compatibility_values reads.
        if (!j.is_object())
            return std::string("the answer holds no compatibility values");
        const auto values = j.find("propertyValues");
        if (values == j.end() || values->is_null())
            return std::string();
        if (!values->is_array())
            return std::string("the answer holds no compatibility values");
        for (const nlohmann::json& v : *values)
            if (!v.is_string())
                return std::string("the answer holds no compatibility values");
        return std::string();
    });
    const std::string reply = request.send();
    const unsigned status = request.status_code();
    if (is_error_reply(status, reply))
        throw compatibility_error(compatibility_error_text(status, reply));
    return read_compatibility_values(reply);
}

}
