// eBay's details (GeteBayDetails), as cached in the setting "eBay Details":
// the reply parsed once and read by every reader of the details.
#include "ebay/ebaydetails.h"
#include "ebay/xml.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    const pugi::xml_document details = ebay::load_xml(input);
    fuzz::attempt([&] { read_shipping_locations(details); });
    fuzz::attempt([&] { read_excluded_shipping_locations(details); });
    fuzz::attempt([&] { read_shipping_services(details); });
    get_product_identifier_unavailable_text(details);
})
