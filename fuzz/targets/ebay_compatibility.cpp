// eBay Taxonomy: the compatibility property values.
#include "ebay/compatibility.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    ebay::read_compatibility_values(input);
    ebay::compatibility_error_text(400, input);
})
