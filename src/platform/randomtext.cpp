/*
 * Fills a buffer from getrandom, calling it again while fewer bytes than asked have come, then
 * writes each byte as two hex digits, high half first.
 */
#include "platform/randomtext.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace platform {

std::string random_hex(std::size_t bytes)
{
    std::vector<unsigned char> data(bytes);
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::getrandom(data.data() + got, data.size() - got, 0);
        // An interrupted call is simply tried again; any other failure, or a call that gives
        // nothing, throws.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("The system gives no random numbers");
        got += std::size_t(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes);
    for (unsigned char b : data) {
        // Example: 0x3c becomes "3c".
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

}
