#pragma once
// Values of eBay's vehicle compatibility properties (Make, then Model, then
// Submodel, then Year), each narrowed by the values already chosen, asked of
// eBay's Sell Metadata service for the eBay Motors marketplace.
#include <stdexcept>
#include <string>
#include <vector>

namespace ebay {

// The property asked for these arguments: "Make" without a make, "Model"
// without a model, "Submodel" when submodel is null, otherwise "Year".
std::string compatibility_property(const std::string& make, const std::string& model, const char* submodel);

// The request body: compact JSON with categoryId, propertyFilters (only when
// there is a filter) and propertyName, in that order.
std::string compatibility_request(const std::string& category_id, const std::string& make,
                                  const std::string& model, const char* submodel);

// The values of a successful reply ("propertyValues", in order; none when the
// member is missing). Throws the JSON reader's exception on a reply that is
// not JSON or a value that is not text.
std::vector<std::string> read_compatibility_values(const std::string& reply);

// The reason an error reply gives: the messages of its "errors", or the
// status and the reply.
std::string compatibility_error_text(unsigned status, const std::string& reply);

// An error reply to the synchronous form: "Failed to get compatibility
// values: " with the reason. Never read as "no vehicles".
struct compatibility_error : std::runtime_error {
    explicit compatibility_error(const std::string& reason);
};

// Asks and returns the values; category 6763 gives an empty list without
// asking; a refusal or an "errors" reply throws compatibility_error.
std::vector<std::string> get_compatibility_values(const std::string& token, const std::string& category_id,
                                                  const std::string& make, const std::string& model,
                                                  const char* submodel);

}
