#include "control.h"

#include <atomic>

namespace platform::control {

namespace {
// One counter per library: each control library links its own copy of this
// file with hidden symbols.
std::atomic<long> liveObjects{0};
} // namespace

Control::Control() { ++liveObjects; }

Control::~Control() { --liveObjects; }

long Control::LiveObjects() { return liveObjects.load(); }

} // namespace platform::control
