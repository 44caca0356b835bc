/*
 * Tests the descriptor-level file functions: locked opens, complete reads and writes, seeking,
 * error texts and moves. A failed call returns -1 or false, and the cause is read straight
 * afterwards, before another call can change it. A lock lasts until its descriptor is closed, so
 * the order of opens and closes decides what each test sees. Saving runs through CreateTempBeside,
 * WriteFully, SyncFile, CloseFile and CommitReplace, in that order.
 */
#include "fileio.h"

#include "file.h"
#include "fileexception.h"
#include "safesave.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileAccess;

TEST(FileIo, WritersExcludeEveryoneReadersShare)
{
    std::string path = zvtest::TestHome() + "shared.bin";
    ASSERT_TRUE(zvtest::WriteFile(path, "content"));

    int reader = platform::OpenShared(path, FileAccess::Read, false);
    ASSERT_GE(reader, 0);
    int second = platform::OpenShared(path, FileAccess::Read, false);
    EXPECT_GE(second, 0) << "readers share";
    // All these opens come from one process, so a lock must belong to the open and not to the
    // process. POSIX record locks, which never conflict within a process, would let this one
    // through.
    EXPECT_EQ(platform::OpenShared(path, FileAccess::Write, false), -1);
    EXPECT_EQ(errno, EBUSY);
    platform::CloseFile(reader);
    platform::CloseFile(second);

    int writer = platform::OpenShared(path, FileAccess::ReadWrite, false);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(platform::OpenShared(path, FileAccess::Read, false), -1);
    // Passing true allows creation, which also empties an existing file, so the lock has to be won
    // first. ReadFile gets through while the writer is open: the lock binds only those who ask for
    // it.
    EXPECT_EQ(platform::OpenShared(path, FileAccess::Write, true), -1);
    EXPECT_EQ(zvtest::ReadFile(path), "content") << "a refused create empties nothing";
    platform::CloseFile(writer);
}

// The format library's file class and the framework's files lock alike, so
// each keeps the other out of a file it is writing.
TEST(FileIo, FileClassAndSharedOpensKeepEachOtherOut)
{
    using platform::File;
    std::string path = zvtest::TestHome() + "both.bin";
    ASSERT_TRUE(zvtest::WriteFile(path, "content"));
    {
        // The inner block ends the File's life and with it the lock; the shared open for writing
        // that follows relies on this.
        File writing;
        ASSERT_TRUE(writing.Open(path, File::modeReadWrite | File::shareDenyWrite));
        EXPECT_EQ(platform::OpenShared(path, FileAccess::Read, false), -1);
        EXPECT_EQ(errno, EBUSY);
    }
    int writer = platform::OpenShared(path, FileAccess::Write, false);
    ASSERT_GE(writer, 0);
    File reading, unlocked;
    platform::FileException error;
    EXPECT_FALSE(reading.Open(path, File::modeRead | File::shareDenyWrite, &error));
    EXPECT_EQ(error.m_cause, platform::FileException::sharingViolation);
    EXPECT_TRUE(unlocked.Open(path, File::modeRead | File::shareDenyNone)) << "takes no lock";
    platform::CloseFile(writer);
    EXPECT_TRUE(reading.Open(path, File::modeRead | File::shareDenyWrite));
}

TEST(FileIo, PositionIsTheDescriptorsOwn)
{
    std::string path = zvtest::TestHome() + "position.bin";
    int fd = platform::OpenShared(path, FileAccess::ReadWrite, true);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::WriteFully(fd, "abcdef", 6), 6);
    // Nothing is held back: the descriptor's position and the file agree at once.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 6);
    EXPECT_EQ(zvtest::ReadFile(path), "abcdef");
    // The last argument counts as in lseek: 0 from the start, 2 from the end. In a 6-byte file, -1
    // from the end gives 5, while -10 from the start lies before the file and returns -1.
    EXPECT_EQ(platform::SeekFile(fd, 2, 0), 2);
    char buffer[8] = {};
    // Eight bytes are asked for, but only offsets 2 to 5 remain. End of file gives the short count
    // 4, not an error.
    EXPECT_EQ(platform::ReadFully(fd, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(platform::SeekFile(fd, -1, 2), 5);
    EXPECT_EQ(platform::SeekFile(fd, -10, 0), -1);
    platform::CloseFile(fd);
}

TEST(FileIo, ErrorsHaveTheSystemsText)
{
    EXPECT_EQ(platform::OpenShared(zvtest::TestHome() + "missing", FileAccess::Read, false), -1);
    int error = platform::LastOsError();
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(platform::OsErrorText(error), "No such file or directory");
    // What is not a file has a text of its own, and the cause callers map to a message.
    EXPECT_EQ(platform::OpenShared("/dev/null", FileAccess::Read, false), -1);
    EXPECT_EQ(platform::OsErrorText(platform::LastOsError()), "Not a regular file");
    // The project's own error value travels the same way as system ones, so the mapping from errno
    // has to know it as well.
    EXPECT_EQ(platform::FileException::CauseFromErrno(platform::kNotRegularFile),
              platform::FileException::accessDenied);
}

TEST(FileIo, CommitReplacesInOneStepAndKeepsPermissions)
{
    std::string target = zvtest::TestHome() + "doc.txt";
    ASSERT_TRUE(zvtest::WriteFile(target, "old"));
    // Replacing a file by renaming another over it would bring the new file's mode along, so the
    // 0640 set here must be carried over to the replacement.
    ASSERT_TRUE(platform::SetFileMode(target, 0640));
    std::string temp;
    int fd = platform::CreateTempBeside(target, "GQX", temp);
    ASSERT_GE(fd, 0);
    // The temporary file's path comes back in temp. It lies in the target's folder because a
    // rename can replace a file in one step only within one file system.
    EXPECT_EQ(temp.rfind(zvtest::TestHome() + "GQX", 0), 0u) << temp;
    platform::WriteFully(fd, "new", 3);
    // Syncing comes before the commit: otherwise a crash could leave the new name on disk without
    // its content.
    EXPECT_TRUE(platform::SyncFile(fd));
    platform::CloseFile(fd);
    EXPECT_EQ(zvtest::ReadFile(target), "old");
    ASSERT_TRUE(platform::CommitReplace(temp, target));
    EXPECT_EQ(zvtest::ReadFile(target), "new");
    platform::FileInfo info;
    ASSERT_TRUE(platform::GetFileInfo(target, info));
    EXPECT_EQ(info.mode, 0640u);
    EXPECT_FALSE(platform::GetFileInfo(temp, info));
}

TEST(FileIo, MoveToNewNameNeverReplacesAndChangesNothingWhenRefused)
{
    const std::string from = zvtest::TestHome() + "scan.jpg", to = zvtest::TestHome() + "PIC01.jpg";
    ASSERT_TRUE(zvtest::WriteFile(from, "picture"));
    ASSERT_TRUE(zvtest::WriteFile(to, "taken"));
    // A plain rename would silently replace the file at the new name, so an existing target has to
    // be refused with both files intact.
    EXPECT_FALSE(platform::MoveToNewName(from, to));
    EXPECT_EQ(zvtest::ReadFile(from), "picture");
    EXPECT_EQ(zvtest::ReadFile(to), "taken");

    ASSERT_EQ(::unlink(to.c_str()), 0);
    EXPECT_TRUE(platform::MoveToNewName(from, to));
    EXPECT_EQ(zvtest::ReadFile(to), "picture");
    platform::FileInfo info;
    EXPECT_FALSE(platform::GetFileInfo(from, info));

    // Another file system (memory-backed, where the machine has one) is refused too.
    struct stat home {}, shm {};
    // Differing st_dev values prove that two file systems are involved. Without a second one the
    // rest has nothing to test.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(zvtest::TestHome().c_str(), &home) != 0 || shm.st_dev == home.st_dev)
        return;
    const std::string elsewhere = "/dev/shm/zv-move-" + std::to_string(::getpid());
    // A rename cannot cross file systems. The function has to fail instead of falling back to a
    // copy, and must leave nothing at the new name.
    EXPECT_FALSE(platform::MoveToNewName(to, elsewhere));
    EXPECT_EQ(zvtest::ReadFile(to), "picture");
    EXPECT_NE(::access(elsewhere.c_str(), F_OK), 0);
}
