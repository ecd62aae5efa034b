/*
 * Lists every IPv4 address of the machine's interfaces through getifaddrs, then narrows them to
 * those another device could reach. reachable_ipv4 filters whatever list it is given, so the
 * filtering does not depend on the system; reachable_ipv4_addresses joins the two.
 */
#include "platform/localaddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace platform {

std::vector<interface_address> ipv4_interfaces()
{
    std::vector<interface_address> out;
    ifaddrs* list = nullptr;
    // On failure getifaddrs allocates no list, so this early return needs no freeifaddrs.
    if (::getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // Entries with no address or with a non-IPv4 family are skipped; an interface carrying
        // several IPv4 addresses yields one entry for each.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (!::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text))
            continue;
        // A null interface name becomes empty text instead of a string built from null.
        out.push_back({i->ifa_name ? i->ifa_name : "", text, (i->ifa_flags & IFF_UP) != 0,
                       (i->ifa_flags & IFF_LOOPBACK) != 0});
    }
    ::freeifaddrs(list);
    return out;
}

std::vector<std::string> reachable_ipv4(const std::vector<interface_address>& interfaces)
{
    std::vector<std::string> out;
    for (const interface_address& i : interfaces) {
        // Both the loopback flag and the 127. prefix are checked, so a 127.x address on an
        // interface not marked loopback is still dropped.
        if (!i.up || i.loopback || i.ipv4.empty() || i.ipv4.rfind("127.", 0) == 0)
            continue;
        if (std::find(out.begin(), out.end(), i.ipv4) == out.end())
            out.push_back(i.ipv4);
    }
    return out;
}

std::vector<std::string> reachable_ipv4_addresses()
{
    return reachable_ipv4(ipv4_interfaces());
}

}
