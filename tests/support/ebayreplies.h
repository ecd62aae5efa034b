#pragma once
// eBay replies for tests, in eBay's documented shapes. The stand-in's demo
// catalogue holds the replies it serves (tools/standin/demo/ebay); replies only
// tests need (refusals, error bodies, request bodies) are in tests/data/ebay.
#include <string>

namespace testing_support {

// The text of the reply at `relative` under either folder, for example
// "trading/GetStore.xml" or "rest/browse-search-error.json"; throws when
// neither holds it.
std::string ebay_reply(const std::string& relative);

} // namespace testing_support
