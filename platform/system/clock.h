#pragma once
// The one clock of a process: tick counts, wall time and sleeps. Tests install
// a fake (platform/testing/fakeclock.h) so that nothing waits for real.
#include <cstdint>
#include <ctime>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, monotonic.
    virtual uint64_t TickMs() = 0;
    // Wall-clock time.
    virtual std::time_t Now() = 0;
    virtual void SleepMs(unsigned ms) = 0;
};

// The clock in use: the system clock unless a test set another.
Clock& CurrentClock();
// Installs a clock (not owned); null restores the system clock.
void SetClock(Clock* clock);

} // namespace platform
