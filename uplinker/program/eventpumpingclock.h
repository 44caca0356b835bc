#pragma once
// The process clock while Uplinker runs: waits (between connection tries,
// for a hang-up) let the program's events run, so the tray, the bus and the
// windows stay served. Installed for its lifetime.
#include "platform/system/clock.h"

class EventPumpingClock final : public platform::Clock {
public:
    EventPumpingClock();
    ~EventPumpingClock() override;
    EventPumpingClock(const EventPumpingClock&) = delete;
    EventPumpingClock& operator=(const EventPumpingClock&) = delete;

    uint64_t TickMs() override { return base_.TickMs(); }
    std::time_t Now() override { return base_.Now(); }
    void SleepMs(unsigned ms) override;

private:
    platform::Clock& base_;
};
