// eBay Trading: the GetItem reply.
#include "ebay/item.h"
#include "ebay/listingcalls.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    ebay::item it;
    ebay::parse_item(input, it);
})
