// The maker's server: the vehicles that part numbers fit ("/lookup-mpn/").
#include "editors/fitment.h"
#include "fuzzinput.h"

#include <nlohmann/json.hpp>

PW_FUZZ_TARGET({ read_fitment_rows(nlohmann::json::parse(input)); })
