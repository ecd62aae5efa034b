// eBay's details (GeteBayDetails), as stored in the setting "eBay Details".
#include "core/settings.h"
#include "ebay/ebaydetails.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    set_ebay_details(input);
    fuzz::attempt([] { read_shipping_locations(); });
    fuzz::attempt([] { read_excluded_shipping_locations(); });
    fuzz::attempt([] { read_shipping_services(); });
    get_product_identifier_unavailable_text();
})
