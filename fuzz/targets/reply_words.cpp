// What a message to the seller quotes of a peer's reply.
#include "fuzzinput.h"
#include "platform/replywords.h"

PW_FUZZ_TARGET({
    platform::reply_words(input);
    platform::folded_words(input);
    platform::cut_words(input, 40);
    platform::reply_is_web_page(input);
})
