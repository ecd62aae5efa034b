/*
 * Reads eBay's item condition policies reply and flattens the conditions of every policy into one
 * ordered list of ids and descriptions.
 */
#include "ebay/conditions.h"

#include "ebay/xml.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <stdexcept>

namespace ebay {

namespace {

// A member every condition must have.
const nlohmann::json& condition_member(const nlohmann::json& condition, const char* name)
{
    // A condition that is not an object is reported as lacking the member, and the member is named
    // in the error.
    if (!condition.is_object() || !condition.contains(name))
        throw std::runtime_error(std::string("A condition of eBay's item condition policies has no ") + name + ".");
    return condition.at(name);
}

}

std::vector<std::pair<int, std::string>> parse_condition_values(const std::string& reply)
{
    std::vector<std::pair<int, std::string>> out;
    // A blank reply returns before parsing, so an empty stored text is not a parse error.
    if (reply.find_first_not_of(" \t\r\n") == std::string::npos)
        return out;
    const nlohmann::json j = nlohmann::json::parse(reply);
    if (!j.is_object() || !j.contains("itemConditionPolicies"))
        return out;
    for (const nlohmann::json& policy : j.at("itemConditionPolicies")) {
        if (!policy.contains("itemConditions"))
            continue;
        for (const nlohmann::json& c : policy.at("itemConditions")) {
            const nlohmann::json& id = condition_member(c, "conditionId");
            // An id may be a JSON integer or decimal text, so 12 and "12" give the same value.
            const int value = id.is_number_integer() ? id.get<int>() : ebay::whole_number_of(id.get<std::string>(), "A condition id");
            out.emplace_back(value, condition_member(c, "conditionDescription").get<std::string>());
        }
    }
    return out;
}

}
