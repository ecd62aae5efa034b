#pragma once
// The machine's IPv4 addresses, for telling a device on the network where a
// local server can be reached.
#include <string>
#include <vector>

namespace platform {

struct interface_address {
    std::string name;   // the interface, as "eth0"
    std::string ipv4;   // dotted text
    bool up = false;
    bool loopback = false;
};

// Every IPv4 address of every interface, in the system's order (getifaddrs).
// Empty when the system cannot list them.
std::vector<interface_address> ipv4_interfaces();

// The addresses another device could reach, in the given order and without
// repeats: interfaces that are up, neither marked loopback nor in 127.0.0.0/8.
std::vector<std::string> reachable_ipv4(const std::vector<interface_address>& interfaces);

// The same for this machine.
std::vector<std::string> reachable_ipv4_addresses();

}
