/*
 * Keeps one process-wide pointer to the installed clock and falls back to a built-in one while it
 * is null. The pointer is atomic but owns nothing, so an installed clock must outlive its use.
 */
#include "clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

namespace {

class SystemClock final : public Clock {
public:
    uint64_t TickMs() override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    std::time_t Now() override { return std::time(nullptr); }
    void SleepMs(unsigned ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SystemClock systemClock;
std::atomic<Clock*> current{nullptr};

} // namespace

Clock& CurrentClock()
{
    Clock* c = current.load();
    return c ? *c : systemClock;
}

void SetClock(Clock* clock) { current.store(clock); }

} // namespace platform
