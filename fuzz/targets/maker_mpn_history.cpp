// The maker's server: the history of an MPN entry ("/api/mpns/<id>/").
#include "editors/mpneditor.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({ read_mpn_history(input); })
