// eBay's REST door: an answer, a refusal its reader reads, eBay's own
// message in a refusal, and the words a message quotes of a reply.
#include "ebay/request.h"
#include "fuzzinput.h"
#include "platform/httprequest.h"

PW_FUZZ_TARGET({
    HttpRequest request("127.0.0.1", "/x", true);
    ebay::expect_rest_json(request, {400});
    for (const unsigned status : {200u, 204u, 400u, 404u, 500u})
        request.door(status, input);
    ebay::first_words(input);
})
