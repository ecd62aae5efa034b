// eBay's web page of sold listings.
#include "fuzzinput.h"
#include "listing/soldsearch.h"

PW_FUZZ_TARGET({
    asks_for_verification(input);
    read_sold_page(input);
})
