#pragma once
// Every test has a time limit (ctest's TIMEOUT, the same number here), so a
// hang is a failure with a name. Helpers that wait for something, such as a
// dialog to answer, wait until a deadline a little before that limit and then
// fail the test themselves, saying what they were waiting for.
#include <chrono>

namespace zvtest {

using TestClock = std::chrono::steady_clock;

// The time limit of one test process.
inline constexpr std::chrono::seconds kTestTimeLimit{ZV_TEST_TIME_LIMIT_SECONDS};

// When waiting helpers give up: the time limit, counted from the start of the
// test process, less a margin to report and tidy up.
TestClock::time_point AnswerDeadline();

} // namespace zvtest
