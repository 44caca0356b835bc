#pragma once
// Whether the machine has a connection to the outside. Tests install a fake
// (platform/testing/fakelink.h) so that uploads run over loopback alone.
namespace platform::net {

class Link {
public:
    virtual ~Link() = default;
    virtual bool IsConnected() = 0;
};

// The link in use: the system's unless a test set another.
Link& CurrentLink();
// Installs a link (not owned); null restores the system's.
void SetLink(Link* link);

} // namespace platform::net
