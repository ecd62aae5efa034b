#pragma once
// Reader of eBay's item condition policies (the reply of
// ebay::get_category_features, stored for category 6755 as "Conditions").
#include <string>
#include <utility>
#include <vector>

namespace ebay {

// The conditions of every itemConditionPolicies[].itemConditions[] in reply
// order: conditionId read as a decimal number, and conditionDescription. A
// reply without policies (an error reply, or "") gives none; a condition
// without its id or description, or a reply that is not JSON, throws.
std::vector<std::pair<int, std::string>> parse_condition_values(const std::string& reply);

}
