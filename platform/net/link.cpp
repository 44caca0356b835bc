/*
 * Answers whether the machine is connected by reading the system's interface list afresh on each
 * call, and keeps one process-wide pointer through which another link can take that answer over.
 */
#include "link.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform::net {

namespace {
// Connected when an interface other than loopback is up and has an address.
class SystemLink final : public Link {
public:
    bool IsConnected() override
    {
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0)
            return false;
        bool connected = false;
        for (ifaddrs* a = list; a && !connected; a = a->ifa_next) {
            // An entry may carry no address at all, so the pointer is tested before its family is
            // read below.
            if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK))
                continue;
            bool running = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
            int family = a->ifa_addr->sa_family;
            connected = running && (family == AF_INET || family == AF_INET6);
        }
        ::freeifaddrs(list);
        return connected;
    }
};

SystemLink systemLink;
Link* current = nullptr;
} // namespace

Link& CurrentLink() { return current ? *current : systemLink; }

void SetLink(Link* link) { current = link; }

} // namespace platform::net
