// Starting programs that live on by themselves, and finding running ones.
#include "processes.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

TEST(Processes, AStartedProgramIsNoChildSoItNeverStaysUnreaped)
{
    std::string marker = zvtest::TestHome() + "started";
    std::string program = zvtest::TestHome() + "program with spaces;$(x)";
    ASSERT_TRUE(zvtest::WriteFile(program, "#!/bin/sh\necho ran > '" + marker + "'\n"));
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    ASSERT_TRUE(platform::StartProgram(program));
    // The shell makes the file before it writes the line: wait for the line.
    for (int i = 0; i < 500 && zvtest::ReadFile(marker) != "ran\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(zvtest::ReadFile(marker), "ran\n");
    // Nothing of ours is left to wait for: no child, running or ended.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Processes, AProgramThatCannotRunIsNotStarted)
{
    std::string plain = zvtest::TestHome() + "not-executable";
    ASSERT_TRUE(zvtest::WriteFile(plain, "#!/bin/sh\n"));
    EXPECT_FALSE(platform::StartProgram(plain));
    EXPECT_FALSE(platform::StartProgram(zvtest::TestHome() + "missing"));
    EXPECT_FALSE(platform::StartProgram(""));
}

} // namespace
