#pragma once
// For the targets of the program's local servers: one connection to a server
// on 127.0.0.1 that sends the bytes as they are, ends its sending side and
// reads the reply until the server closes.
#include <string>
#include <string_view>

namespace fuzz {

// The reply's bytes (empty when the server closed without one). A server
// that keeps the connection open for more than 5 seconds after the request
// ended is a hang: the run aborts.
std::string exchange(int port, std::string_view request);

}
