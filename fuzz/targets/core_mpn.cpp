// The maker's server: the MPN entries of a part.
#include "core/jsonread.h"
#include "core/mpnjson.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    mpnmakes tree;
    fill_mpn_tree(jsonread::parse(input), tree);
})
