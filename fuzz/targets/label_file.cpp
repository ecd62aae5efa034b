// A label layout file.
#include "fuzzinput.h"
#include "platform/labelfile.h"

PW_FUZZ_TARGET({ label::document::parse(input, "fuzz.label"); })
