// The shipping discount profiles (GetShippingDiscountProfiles) applied to a
// listing's shipping.
#include "ebay/item.h"
#include "fuzzinput.h"
#include "listing/shippingblocks.h"

PW_FUZZ_TARGET({
    ebay::item it;
    it.domestic.flat = true;
    it.international.flat = false;
    apply_discount_profiles(it, input);
})
