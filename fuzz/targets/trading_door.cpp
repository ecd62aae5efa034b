// eBay's Trading door: whether a reply is the answer to its call.
#include "ebay/request.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    for (const char* call : {"GetItem", "AddItem", "GetUser"}) {
        ebay::trading_reply_problem(call, 200, input);
        ebay::trading_reply_problem(call, 500, input);
    }
})
