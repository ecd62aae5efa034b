// eBay Trading replies: the Errors of any call.
#include "ebay/error.h"
#include "ebay/xml.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    const pugi::xml_document doc = ebay::load_xml(input);
    ebay::read_error_entries(doc);
    ebay::read_errors(doc);
})
