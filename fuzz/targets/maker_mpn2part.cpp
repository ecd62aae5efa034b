// The maker's server: the parts of a part number ("/mpn2part/").
#include "app/mpnsearch.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({ mpn_reply_vehicle(input.empty() ? nlohmann::json() : nlohmann::json::parse(input)); })
