// The seller's store (GetStore), as stored in the setting "Store": the reply
// parsed and its category paths read.
#include "ebay/storecategories.h"
#include "ebay/xml.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    read_store_categories(ebay::load_xml(input));
})
