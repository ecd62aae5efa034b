// The maker's server: the part templates.
#include "core/partjson.h"
#include "core/partstore.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    try {
        read_parts_json(input);
    } catch (const std::exception&) {
    }
    parse_parts(input);
})
