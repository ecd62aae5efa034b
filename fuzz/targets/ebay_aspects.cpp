// eBay Taxonomy: the item aspects of a category.
#include "ebay/aspects.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({ ebay::parse_aspects(input); })
