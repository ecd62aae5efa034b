// The first-run setup server: the query of a request path.
#include "app/setupserver.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({ parse_query(input); })
