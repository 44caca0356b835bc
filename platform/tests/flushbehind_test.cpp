#include "flushbehind.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

} // namespace

// More files than may flush at once, each let go once its flush has ended; a
// file that cannot be flushed (a pipe) fails where the flush happens, at once
// in Start or behind in the next Wait, and only there. Depth 0 flushes at once.
// A folder flushes whole.
TEST(FlushBehind, EndsEveryFlushAndReportsAFailureOnce)
{
    for (unsigned depth : {2u, 0u}) {
        platform::FlushBehind flush(depth);
        if (depth == 0) {
            EXPECT_FALSE(flush.Behind());
        }
        std::vector<int> started;
        for (int i = 0; i < 5; ++i) {
            std::string path = zvtest::TestHome() + "flushed" + std::to_string(i);
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "state", 5), 5);
            started.push_back(fd);
            EXPECT_TRUE(flush.Start(platform::UniqueFd(fd))) << depth << " " << i;
        }
        // A folder, whose names only a whole flush makes durable.
        int folder = ::open(zvtest::TestHome().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        started.push_back(folder);
        EXPECT_TRUE(flush.Start(platform::UniqueFd(folder), platform::FlushBehind::Sync::Whole)) << depth;
        EXPECT_TRUE(flush.Wait()) << depth;
        for (int fd : started)
            EXPECT_FALSE(IsOpen(fd)) << depth << " " << fd;

        int pipes[2];
        ASSERT_EQ(::pipe(pipes), 0);
        platform::UniqueFd writeEnd(pipes[1]);
        EXPECT_EQ(flush.Start(platform::UniqueFd(pipes[0])), flush.Behind()) << depth;
        EXPECT_EQ(flush.Wait(), !flush.Behind()) << depth;
        EXPECT_TRUE(flush.Wait()) << depth;
        EXPECT_FALSE(IsOpen(pipes[0])) << depth;
        EXPECT_FALSE(flush.Start(platform::UniqueFd())) << depth;
    }
}
