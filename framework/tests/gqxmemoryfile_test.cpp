/*
 * Exercises a file kept wholly in memory: how its buffer grows, where reads, seeks and writes
 * stop, and who owns the content. A file needs content before it can be read or written, which
 * comes from a create open, from bytes given to the constructor, or from a memory block it takes
 * over. Size, capacity and position are separate: seeking moves the position alone, and writing
 * can change all three.
 */
#include "gqxmemoryfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
std::string ReadAll(GQXFile& f)
{
    // The buffer is sized first, as Read fills memory the caller provides. The file is left
    // positioned at its end, so a Write after this call appends.
    std::string out(f.GetSize(), '\0');
    f.Rewind();
    f.Read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}
} // namespace

TEST(GQXMemoryFile, GrowsInWholeKilobytes)
{
    GQXMemoryFile f;
    EXPECT_EQ(f.Write("x", 1), -1) << "no content before the create open";
    ASSERT_EQ(f.Open(GQXFile::kCreate), 1);
    EXPECT_EQ(f.GetCapacity(), 1024u);
    std::vector<char> bytes(1500, 'a');
    EXPECT_EQ(f.Write(bytes.data(), 1500), 1500);
    EXPECT_EQ(f.GetSize(), 1500u);
    EXPECT_EQ(f.GetCapacity(), 2048u);

    std::vector<char> source(3000, 'c');
    struct Case {
        uint32_t count;
        uint32_t capacity;
    } cases[] = {{1024, 1024}, {1025, 2048}, {1, 1024}, {3000, 3072}};
    for (auto c : cases) {
        GQXMemoryFile copy(source.data(), c.count);
        EXPECT_EQ(copy.GetCapacity(), c.capacity) << c.count;
        EXPECT_EQ(copy.GetSize(), c.count);
    }
    // The next whole kilobyte above 0xFFFFFF01 is 0x100000000, which does not fit in 32 bits, so 0
    // reports that no capacity exists.
    EXPECT_EQ(GQXMemoryFile::CapacityFor(0xFFFFFF01u), 0u) << "past 4 GB";
}

TEST(GQXMemoryFile, ReadsAndSeeksWithinBounds)
{
    std::vector<char> bytes(1500, 'b');
    GQXMemoryFile f(bytes.data(), 1500);
    char buffer[100];
    EXPECT_EQ(f.Seek(0, 1450), 1450u);
    // A short read is not an error: 50 bytes remain after 1450, and at the end the result is 0. A
    // file without content gives -1 instead.
    EXPECT_EQ(f.Read(buffer, 100), 50);
    EXPECT_EQ(f.Read(buffer, 100), 0);
    EXPECT_EQ(f.Seek(2, 10), 1490u) << "origin 2 counts back from the end";
    EXPECT_EQ(f.Seek(1, -1490), 0u);

    // Refused seeks leave the position where it was.
    EXPECT_EQ(f.Seek(0, -1), GQXFile::kBadPosition);
    EXPECT_EQ(f.Seek(1, -1), GQXFile::kBadPosition);
    EXPECT_EQ(f.Seek(2, 1501), GQXFile::kBadPosition);
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_EQ(f.Seek(7, 99), 0u) << "unknown origin: no move";
    EXPECT_EQ(f.Seek(0, 0x7FFFFFFF), 0x7FFFFFFFu);
    // Twice 0x7FFFFFFF is 0xFFFFFFFE, far past the 1500 bytes of content, yet a valid position.
    EXPECT_EQ(f.Seek(1, 0x7FFFFFFF), 0xFFFFFFFEu);
    EXPECT_EQ(f.Seek(1, 1), GQXFile::kBadPosition) << "the position never wraps";
    EXPECT_EQ(f.Write("x", 1), -1) << "a write that would pass 4 GB is refused";
    EXPECT_EQ(f.GetSize(), 1500u);
}

TEST(GQXMemoryFile, WritingPastTheEndZeroFillsTheGap)
{
    GQXMemoryFile f;
    f.Open(GQXFile::kCreate);
    f.Write("ab", 2);
    f.Seek(0, 2000);
    EXPECT_EQ(f.GetSize(), 2u) << "seeking never changes the size";
    // The gap runs from byte 2 to byte 1999, 1998 bytes that were never written and must read as
    // zeros.
    f.Write("z", 1);
    EXPECT_EQ(f.GetSize(), 2001u);
    std::string all = ReadAll(f);
    EXPECT_EQ(all.substr(0, 2), "ab");
    EXPECT_EQ(all.substr(2, 1998), std::string(1998, '\0'));
    EXPECT_EQ(all.back(), 'z');
}

TEST(GQXMemoryFile, ReopenKeepsContentAndClonesAreIndependent)
{
    GQXMemoryFile f;
    f.Open(GQXFile::kCreate);
    f.Write("hello", 5);
    f.Close();
    ASSERT_EQ(f.Open(GQXFile::kRead), 1);
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_EQ(ReadAll(f), "hello");

    std::unique_ptr<GQXFile> clone(f.Clone());
    clone->Seek(0, 0);
    // The clone has its own buffer, so changing its first letter leaves the source's "hello"
    // alone.
    clone->Write("J", 1);
    EXPECT_EQ(ReadAll(*clone), "Jello");
    EXPECT_EQ(ReadAll(f), "hello");
    EXPECT_EQ(clone->IsMemoryFile(), 1);
    EXPECT_STREQ(clone->GetExtension().CStr(), ".???");
    EXPECT_EQ(clone->GetPath(), nullptr);

    GQXMemoryFile empty;
    GQXMemoryFile copy(empty);
    EXPECT_EQ(copy.Read(nullptr, 1), -1);
    EXPECT_EQ(copy.Open(GQXFile::kRead), 0);
}

TEST(GQXMemoryFile, FailedGrowthKeepsTheContent)
{
    GQXMemoryFile f;
    f.Open(GQXFile::kCreate);
    f.Write("abc", 3);
    std::vector<char> big(5000, 'q');
    // The source bytes are allocated before failures are switched on, and the switch is turned off
    // again before the checks, which allocate too.
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(f.Write(big.data(), 5000), -1);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(f.GetSize(), 3u);
    EXPECT_EQ(f.GetCapacity(), 1024u);
    EXPECT_EQ(ReadAll(f), "abc");
}

TEST(GQXMemoryFile, TakesOverAMoveableBlock)
{
    platform::BlockHandle block = platform::BlockAlloc(1500);
    ASSERT_TRUE(block);
    std::memset(platform::BlockLock(block), 'q', 1500);
    platform::BlockUnlock(block);
    GQXMemoryFile f(block); // freed with the file: the leak checker sees it otherwise
    EXPECT_EQ(f.GetSize(), 1500u);
    ASSERT_EQ(f.Open(GQXFile::kRead), 1);
    EXPECT_EQ(ReadAll(f), std::string(1500, 'q'));
    // ReadAll left the position at 1500, so these 4 bytes are appended and the size becomes 1504.
    EXPECT_EQ(f.Write("tail", 4), 4) << "grows past a block that is not whole kilobytes";
    EXPECT_EQ(f.GetSize(), 1504u);

    GQXMemoryFile none(platform::BlockHandle{});
    EXPECT_EQ(none.GetSize(), 0u);
    EXPECT_EQ(none.Open(GQXFile::kRead), 0);
}
