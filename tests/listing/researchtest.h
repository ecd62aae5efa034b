#pragma once
// Results for the research tests.
#include "core/money.h"
#include "ebay/search.h"

#include <optional>

#include <string>
#include <vector>

namespace research_test {

// shipping: nothing when the offer names no cost.
inline searchresult offer(const std::string& id, money price, std::optional<money> shipping = money(),
                          const std::string& title = "")
{
    searchresult r;
    r.item_id = id;
    r.price = price;
    r.shipping = shipping;
    r.title = title;
    return r;
}

// The item ids in order.
inline std::vector<std::string> ids(const std::vector<searchresult>& rs)
{
    std::vector<std::string> out;
    for (const auto& r : rs)
        out.push_back(r.item_id);
    return out;
}

using list = std::vector<std::string>;

}
