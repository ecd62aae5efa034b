// The sign-in replies: the token endpoint's answer to a code and to a
// refresh token and Commerce Identity's user (JSON), and GetUser's profile
// (XML, an input starting with "<").
#include "ebay/oauth.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    if (!input.empty() && input[0] == '<') {
        ebay::logininfo info;
        ebay::read_user_profile(input, info);
        return;
    }
    fuzz::attempt([&] { ebay::read_code_reply(input); });
    fuzz::attempt([&] { ebay::read_refresh_reply(input); });
    ebay::read_identity_username(input);
})
