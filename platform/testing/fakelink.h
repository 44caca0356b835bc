#pragma once
// A link for tests: connected or not as the test says.
#include "platform/net/link.h"

namespace zvtest {

class FakeLink final : public platform::net::Link {
public:
    explicit FakeLink(bool connected = true) : connected_(connected) { platform::net::SetLink(this); }
    ~FakeLink() override { platform::net::SetLink(nullptr); }
    FakeLink(const FakeLink&) = delete;
    FakeLink& operator=(const FakeLink&) = delete;

    bool IsConnected() override { return connected_; }
    void SetConnected(bool connected) { connected_ = connected; }

private:
    bool connected_;
};

} // namespace zvtest
