#pragma once
// A clock for tests: time moves only when the test advances it or code sleeps.
#include "platform/system/clock.h"

#include <functional>

namespace zvtest {

class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(std::time_t now = 1000000000, uint64_t tick = 1000) : now_(now), tick_(tick)
    {
        platform::SetClock(this);
    }
    ~FakeClock() override { platform::SetClock(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint64_t TickMs() override { return tick_; }
    std::time_t Now() override { return now_; }
    void SleepMs(unsigned ms) override
    {
        Advance(ms);
        if (onSleep)
            onSleep(ms);
    }

    void Advance(uint64_t ms)
    {
        tick_ += ms;
        sub_ += ms;
        now_ += static_cast<std::time_t>(sub_ / 1000);
        sub_ %= 1000;
    }
    void SetNow(std::time_t now) { now_ = now; }

    // Called after every sleep: lets a test look at the program while code waits.
    std::function<void(unsigned)> onSleep;

private:
    std::time_t now_;
    uint64_t tick_;
    uint64_t sub_ = 0;
};

} // namespace zvtest
