/*
 * Exercises File, MemFile and the last-error value through their visible results. The File tests
 * work in a scratch folder and check content with a separate ReadFile helper, so a mistake in
 * File's own reading cannot hide one in its writing. Open returns false and fills an optional
 * FileException, while Read throws one. MemFile is run both on storage it grows itself and on a
 * caller's array.
 */
#include "file.h"
#include "fileexception.h"
#include "memfile.h"
#include "memoryexception.h"
#include "lasterror.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <thread>

using platform::File;
using platform::FileException;
using platform::MemFile;

TEST(File, CreateWriteReadSeekAndLength)
{
    std::string path = zvtest::TestHome() + "f.bin";
    File f;
    ASSERT_TRUE(f.Open(path, File::modeCreate | File::modeReadWrite));
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetLength(), 11u);
    // Offset 6 skips "hello ", leaving 5 of the 11 bytes. Read returns that short count instead of
    // failing, and the zeroed buf supplies the terminator the string comparison needs.
    f.Seek(6, File::begin);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "world");
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5u);
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(zvtest::ReadFile(path), "hello");
}

TEST(File, OpenFailuresReportTheirCause)
{
    File f;
    FileException e;
    // One FileException serves all three opens, so each failure has to overwrite m_cause. None of
    // them may leave f open, because the Read below depends on a closed file.
    EXPECT_FALSE(f.Open(zvtest::TestHome() + "missing", File::modeRead, &e));
    EXPECT_EQ(e.m_cause, FileException::fileNotFound);
    EXPECT_FALSE(f.Open("", File::modeRead, &e));
    EXPECT_EQ(e.m_cause, FileException::badPath);
    EXPECT_FALSE(f.Open(zvtest::TestHome(), File::modeRead, &e));
    EXPECT_EQ(e.m_cause, FileException::accessDenied);
    try {
        f.Read(nullptr, 1);
        FAIL();
    } catch (const FileException& ex) {
        EXPECT_EQ(ex.m_cause, FileException::invalidFile);
    }
}

TEST(File, ShareDenyWriteKeepsOtherWritersOut)
{
    std::string path = zvtest::TestHome() + "shared.bin";
    File a, b, c;
    ASSERT_TRUE(a.Open(path, File::modeCreate | File::modeReadWrite | File::shareDenyWrite));
    FileException e;
    EXPECT_FALSE(b.Open(path, File::modeReadWrite | File::shareDenyWrite, &e));
    EXPECT_EQ(e.m_cause, FileException::sharingViolation);
    // Still refused to b, the file opens for c, which only reads and denies nothing. Since c stays
    // open to the end, the last Open also shows that such a reader does not block a writer.
    EXPECT_TRUE(c.Open(path, File::modeRead | File::shareDenyNone));
    a.Close();
    EXPECT_TRUE(b.Open(path, File::modeReadWrite | File::shareDenyWrite));
}

TEST(File, RefusedCreateDoesNotTruncate)
{
    std::string path = zvtest::TestHome() + "keep.bin";
    ASSERT_TRUE(zvtest::WriteFile(path, "content"));
    File a, b;
    ASSERT_TRUE(a.Open(path, File::modeReadWrite | File::shareDenyWrite));
    // Mode modeCreate would empty the file, so the lock held by a has to be tested before any
    // truncation.
    EXPECT_FALSE(b.Open(path, File::modeCreate | File::modeReadWrite | File::shareDenyWrite));
    EXPECT_EQ(zvtest::ReadFile(path), "content");
}

TEST(MemFile, GrowsInStepsAndReadsBack)
{
    MemFile m(16);
    m.Write("abc", 3);
    // Seeking past the 3 bytes written leaves a gap at offsets 3 to 9, and one byte at 10 makes
    // the length 11. The gap must read as zeros; buf is uninitialised, so buf[5] can only get its
    // zero from Read.
    m.Seek(10, File::begin);
    m.Write("z", 1);
    EXPECT_EQ(m.GetLength(), 11u);
    m.SeekToBegin();
    char buf[11];
    ASSERT_EQ(m.Read(buf, 11), 11u);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_EQ(buf[5], 0);
    EXPECT_EQ(buf[10], 'z');
    EXPECT_EQ(m.Read(buf, 1), 0u);
}

TEST(MemFile, AttachedBufferIsUsedInPlaceAndDoesNotGrow)
{
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    MemFile m(bytes, sizeof bytes);
    EXPECT_FALSE(m.IsOpen()); // the owner marks it open
    m.SetHandle(0);
    EXPECT_TRUE(m.IsOpen());
    EXPECT_EQ(m.GetLength(), 4u);
    m.Seek(1, File::begin);
    m.Write("\x09", 1);
    EXPECT_EQ(bytes[1], 9);
    // The position is now 4, the size of the array, so one more byte would need growth and throws.
    m.SeekToEnd();
    EXPECT_THROW(m.Write("x", 1), platform::MemoryException);
    EXPECT_EQ(m.Detach(), bytes);
}

TEST(LastError, IsPerThread)
{
    platform::SetLastError(87);
    // Starts at 1 so that the 0 expected below must come from the new thread. The join comes
    // first, so the value is written before it is read.
    std::uint32_t other = 1;
    std::thread([&] { other = platform::GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(platform::GetLastError(), 87u);
}

TEST(MemFile, GrowsGeometricallyForLargeContent)
{
    // Step-by-step growth would copy the whole content at every step.
    MemFile m(1024);
    std::string chunk(4096, 'x');
    for (int i = 0; i < 4096; ++i)
        m.Write(chunk.data(), unsigned(chunk.size()));
    EXPECT_EQ(m.GetLength(), 4096u * 4096u);
}
