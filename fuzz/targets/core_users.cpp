// The maker's server: the users.
#include "core/users.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({ read_users_json(input); })
