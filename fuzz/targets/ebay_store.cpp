// The seller's store (GetStore), as stored in the setting "Store".
#include "core/settings.h"
#include "ebay/storecategories.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    set_store(input);
    load_store_categories();
})
