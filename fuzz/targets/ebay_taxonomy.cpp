// eBay Taxonomy: the category subtree as stored and read back.
#include "ebay/categories.h"
#include "fuzzinput.h"

#include <nlohmann/json.hpp>

PW_FUZZ_TARGET({
    const nlohmann::json j = nlohmann::json::parse(input);
    categorytree tree;
    parse_category_node(j.at("categorySubtreeNode"), tree);
})
