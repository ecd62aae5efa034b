// The maker's server: a tag list.
#include "core/tagjson.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({ read_tag_list_json(input); })
