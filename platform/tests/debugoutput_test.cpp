/*
 * Checks that the debug output buffer drops its oldest lines when full and returns the rest in
 * order.
 */
#include "debugoutput.h"

#include <gtest/gtest.h>

TEST(DebugOutput, KeepsTheLatestLinesInOrder)
{
    // The buffer is shared by the process, so earlier lines are cleared first.
    platform::ClearDebugOutput();
    for (int i = 0; i < 300; ++i)
        platform::OutputDebugText("line " + std::to_string(i));
    std::vector<std::string> lines = platform::DebugOutputLines();
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines.front(), "line 44");
    EXPECT_EQ(lines.back(), "line 299");
    platform::ClearDebugOutput();
    EXPECT_TRUE(platform::DebugOutputLines().empty());
}
