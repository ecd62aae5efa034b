// eBay Browse: the item search reply.
#include "ebay/search.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({ ebay::parse_search_reply(input); })
