#pragma once
// Secrets made for one run: address tokens, sign-in states.
#include <cstddef>
#include <string>

namespace platform {

// `bytes` random bytes from the system (getrandom) as lower-case hex text,
// twice as many characters. Throws std::runtime_error when the system gives
// no random numbers.
std::string random_hex(std::size_t bytes);

}
