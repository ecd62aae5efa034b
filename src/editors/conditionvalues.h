#pragma once
// eBay's condition values of the stored "Conditions" reply.
#include <map>
#include <string>

// Condition id to its display name; empty when nothing is stored.
std::map<int, std::string> load_condition_values();
