// eBay Metadata: the item condition policies of a category.
#include "ebay/conditions.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({ ebay::parse_condition_values(input); })
