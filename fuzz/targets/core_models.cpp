// The maker's server: the model list.
#include "core/modeljson.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({ read_models_json(input); })
