// The maker's server: the lister reply.
#include "app/startup.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    std::string user, password;
    split_lister_reply(input, user, password);
})
