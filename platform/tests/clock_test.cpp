/*
 * Checks that a fake clock stands in for the system clock within its scope and advances by the
 * time slept.
 */
#include "clock.h"

#include "platform/testing/fakeclock.h"

#include <gtest/gtest.h>

TEST(Clock, FakeClockReplacesTheSystemClockWhileItLives)
{
    {
        zvtest::FakeClock fake(5000, 100);
        platform::Clock& c = platform::CurrentClock();
        EXPECT_EQ(c.TickMs(), 100u);
        c.SleepMs(2500);
        EXPECT_EQ(c.TickMs(), 2600u);
        // 5000 s and 2500 ms make 5002.5, cut to 5002; the next 500 ms complete 5003.
        EXPECT_EQ(c.Now(), 5002);
        c.SleepMs(500);
        EXPECT_EQ(c.Now(), 5003);
    }
    EXPECT_GT(platform::CurrentClock().Now(), 1600000000);
}
