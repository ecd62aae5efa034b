#include "ebay/conditions.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace ebay {

std::vector<std::pair<int, std::string>> parse_condition_values(const std::string& reply)
{
    std::vector<std::pair<int, std::string>> out;
    if (reply.find_first_not_of(" \t\r\n") == std::string::npos)
        return out;
    const nlohmann::json j = nlohmann::json::parse(reply);
    if (!j.is_object() || !j.contains("itemConditionPolicies"))
        return out;
    for (const nlohmann::json& policy : j.at("itemConditionPolicies")) {
        if (!policy.contains("itemConditions"))
            continue;
        for (const nlohmann::json& c : policy.at("itemConditions")) {
            const nlohmann::json& id = c.at("conditionId");
            const int value = id.is_number_integer() ? id.get<int>() : std::atoi(id.get<std::string>().c_str());
            out.emplace_back(value, c.at("conditionDescription").get<std::string>());
        }
    }
    return out;
}

}
