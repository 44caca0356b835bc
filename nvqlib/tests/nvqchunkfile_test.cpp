/*
 * Checks CNvqChunkFile from two sides: the raw bytes it leaves behind and what its own calls read
 * back from them. A container is a 12-byte header, an index of 12-byte slots holding id, offset
 * and size, then the framed chunks. The helpers at the top build containers, read chunks or
 * integers out of them and turn a thrown FileException into a comparable number. Damaged inputs
 * are made by patching the bytes of a good container, and interrupted saves by a memory file with
 * a limited capacity. Bytes are compared after CloseChunkFile, because closing can still repack
 * the chunks.
 */
#include "nvqchunkfile.h"

#include "byteorder.h"

#include "platform/files/fileexception.h"
#include "platform/files/memfile.h"
#include "platform/system/notsupportedexception.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::File;
using platform::FileException;

namespace {

std::string PathOf(const char* name) { return zvtest::TestHome() + name; }

// The string's chars are viewed as unsigned bytes, which is what GetU32 takes. There is no range
// check: four bytes must exist from `at` onwards.
std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    return nvq::GetU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at);
}

std::uint16_t U16At(const std::string& bytes, std::size_t at)
{
    return nvq::GetU16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at);
}

// GetChunk hands over a block that the caller must free, with data pointing into it, so the bytes
// are copied out before BlockFree. A missing id gives "<absent>", which keeps it distinct from a
// chunk with empty data.
std::string ChunkData(CNvqChunkFile& file, std::uint32_t id)
{
    platform::BlockHandle block = nullptr;
    void* data = nullptr;
    std::uint32_t size = 0;
    if (!file.GetChunk(id, block, data, &size))
        return "<absent>";
    std::string result(static_cast<const char*>(data), size);
    platform::BlockFree(block);
    return result;
}

// Method and level are stored as 0. With the default granularity no padding is added, so a chunk
// takes its data plus 32 bytes of frame: "chunk1" takes 6 + 32 = 38. The sizes expected further
// down rest on this.
void Save(CNvqChunkFile& file, std::uint32_t id, const std::string& data, std::uint32_t granularity = 0)
{
    file.SaveChunk(id, data.data(), static_cast<std::uint32_t>(data.size()), granularity, 0, 0);
}

// Creates a container at path holding `count` chunks of ids 1..count with data "chunk<id>".
void MakeContainer(const std::string& path, int count)
{
    CNvqChunkFile file;
    file.CreateOpenChunkFile(path, true, true);
    for (int id = 1; id <= count; ++id)
        Save(file, id, "chunk" + std::to_string(id));
    file.CloseChunkFile();
}

// Returns the cause of a FileException thrown by fn, or -1 when fn finishes normally. Exceptions
// of another type pass through and fail the test.
template <typename Fn>
int FileCause(Fn fn)
{
    try {
        fn();
    } catch (const FileException& e) {
        return e.m_cause;
    }
    return -1;
}

} // namespace

// A container without chunks already reserves its index: 12 header bytes plus 16 slots of 12 bytes
// make 204, which is where the first chunk will start.
TEST(NvqChunkFile, FreshContainerIs204Bytes)
{
    std::string path = PathOf("fresh.nvq");
    CNvqChunkFile file;
    file.CreateOpenChunkFile(path, true, true);
    file.CloseChunkFile();
    std::string bytes = zvtest::ReadFile(path);
    ASSERT_EQ(bytes.size(), 204u);
    EXPECT_EQ(bytes.substr(0, 6), "NVQ94A");
    // Behind the six-byte signature come three 16-bit fields: the field size, the number of index
    // slots and the state flags. State 0 means neither kRefreshPending nor kCommitted is set.
    EXPECT_EQ(U16At(bytes, 6), 4);
    EXPECT_EQ(U16At(bytes, 8), 16);
    EXPECT_EQ(U16At(bytes, 10), 0);
    EXPECT_EQ(bytes.substr(12), std::string(192, '\0'));
}

TEST(NvqChunkFile, ChunkFrameWithPadding)
{
    std::string path = PathOf("pad.nvq");
    CNvqChunkFile file;
    file.CreateOpenChunkFile(path, true, true);
    // Granularity 10 rounds the 13 data bytes up to 20, so the frame is 16 + 20 + 16 = 52 bytes.
    // The 3 and the 7 are the method and level, which the frame carries twice and GetChunk
    // returns.
    file.SaveChunk(200, "thirteen byte", 13, 10, 3, 7);
    file.CloseChunkFile();
    std::string bytes = zvtest::ReadFile(path);
    ASSERT_EQ(bytes.size(), 204u + 52u);
    // index slot 0: id, offset, size
    EXPECT_EQ(U32At(bytes, 12), 200u);
    EXPECT_EQ(U32At(bytes, 16), 204u);
    EXPECT_EQ(U32At(bytes, 20), 52u);
    std::string chunk = bytes.substr(204);
    EXPECT_EQ(chunk[0], '<');
    EXPECT_EQ(U32At(chunk, 1), 200u);
    EXPECT_EQ(chunk[5], ':');
    // The header records the 13 real data bytes, not the padded 20; this is how a reader knows
    // where the padding starts.
    EXPECT_EQ(U32At(chunk, 6), 13u);
    EXPECT_EQ(chunk[10], ':');
    EXPECT_EQ(U16At(chunk, 11), 3);
    EXPECT_EQ(U16At(chunk, 13), 7);
    EXPECT_EQ(chunk[15], ':');
    EXPECT_EQ(chunk.substr(16, 13), "thirteen byte");
    EXPECT_EQ(chunk.substr(29, 7), std::string(7, '\0'));
    // The trailer begins at 16 + 20 = 36 and repeats the header in another order: method and level
    // first, then the size of the whole frame (52, not 13), then the id, closed by '>'.
    std::string trailer = chunk.substr(36);
    EXPECT_EQ(trailer[0], ':');
    EXPECT_EQ(U16At(trailer, 1), 3);
    EXPECT_EQ(U16At(trailer, 3), 7);
    EXPECT_EQ(trailer[5], ':');
    EXPECT_EQ(U32At(trailer, 6), 52u);
    EXPECT_EQ(trailer[10], ':');
    EXPECT_EQ(U32At(trailer, 11), 200u);
    EXPECT_EQ(trailer[15], '>');

    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    std::uint16_t method = 0, level = 0;
    platform::BlockHandle block = nullptr;
    void* data = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(file.GetChunk(200, block, data, &size, false, &method, &level));
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(method, 3);
    EXPECT_EQ(level, 7);
    EXPECT_EQ(std::memcmp(data, "thirteen byte", 13), 0);
    platform::BlockFree(block);
    // An id that is not in the index is an ordinary false, not an exception. TestFileIntegrity
    // answers a sound container with its number of chunks.
    EXPECT_FALSE(file.GetChunk(999, block, data));
    EXPECT_EQ(file.TestFileIntegrity(), 1);
}

TEST(NvqChunkFile, SeventeenthChunkGrowsIndexAndCloseRepacks)
{
    std::string path = PathOf("grow.nvq");
    MakeContainer(path, 17);
    std::string bytes = zvtest::ReadFile(path);
    const std::size_t seventeen = bytes.size();
    // The index doubles from 16 to 32 slots, so the chunks can no longer start at 204 but at 12 +
    // 32 * 12 = 396. State 0 shows that the close has already done the packing.
    EXPECT_EQ(U16At(bytes, 8), 32);
    EXPECT_EQ(U16At(bytes, 10), 0);
    // Chunks lie back to back behind the 396-byte header and index, in index order.
    std::uint32_t expected = 396;
    for (int slot = 0; slot < 17; ++slot) {
        EXPECT_EQ(U32At(bytes, 12 + slot * 12), std::uint32_t(slot + 1));
        EXPECT_EQ(U32At(bytes, 16 + slot * 12), expected);
        // The indexed size covers the whole frame, so it leads straight to the next chunk: slot 0
        // at 396 with 38 bytes puts slot 1 at 434.
        expected += U32At(bytes, 20 + slot * 12);
    }
    // Slot 17 is the first unused one and holds id 0. The size check after it shows that no gap or
    // tail is left behind the last chunk.
    EXPECT_EQ(U32At(bytes, 12 + 17 * 12), 0u);
    EXPECT_EQ(bytes.size(), expected);

    CNvqChunkFile file;
    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    EXPECT_EQ(file.TestFileIntegrity(), 17);
    EXPECT_EQ(ChunkData(file, 17), "chunk17");
    EXPECT_EQ(ChunkData(file, 1), "chunk1");
    // Down to 16 chunks: the index shrinks back to 16 slots, packed again.
    EXPECT_TRUE(file.RemoveChunk(5));
    // Removing an id that is already gone reports false and leaves the other chunks alone.
    EXPECT_FALSE(file.RemoveChunk(5));
    file.CloseChunkFile();
    bytes = zvtest::ReadFile(path);
    EXPECT_EQ(U16At(bytes, 8), 16);
    EXPECT_EQ(U32At(bytes, 16), 204u);
    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    EXPECT_EQ(file.TestFileIntegrity(), 16);
    EXPECT_EQ(ChunkData(file, 6), "chunk6");
    EXPECT_EQ(ChunkData(file, 5), "<absent>");
    file.CloseChunkFile();
    EXPECT_EQ(bytes.size(), seventeen - 16 * 12 - (32 + 6)); // 16 slots and chunk 5 are gone
}

TEST(NvqChunkFile, ResavingPlacesChunksByTheirSize)
{
    std::string path = PathOf("resave.nvq");
    MakeContainer(path, 2);
    std::string before = zvtest::ReadFile(path);

    CNvqChunkFile file;
    // Same size: overwritten in place, index and header untouched.
    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    Save(file, 1, "CHUNK1");
    file.CloseChunkFile();
    std::string after = zvtest::ReadFile(path);
    // The first 204 bytes are the header and the whole index, so equality here proves that neither
    // an offset nor the state changed.
    EXPECT_EQ(after.substr(0, 204), before.substr(0, 204));
    EXPECT_EQ(after.size(), before.size());

    // The last chunk grows in place.
    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    Save(file, 2, "a longer chunk two");
    file.CloseChunkFile();
    after = zvtest::ReadFile(path);
    // Bytes 28 to 31 are the offset in slot 1, which belongs to chunk 2. It stays put because
    // nothing follows that chunk, and no gap arises that would need packing.
    EXPECT_EQ(U32At(after, 28), U32At(before, 28));
    EXPECT_EQ(U16At(after, 10), 0);

    // A chunk followed by another moves to the end; closing without packing marks the file.
    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    // 21 bytes do not fit where 6 were, with chunk 2 directly behind. The chunk goes to the end
    // and its old frame becomes a gap, which is what makes the container dirty.
    Save(file, 1, "chunk one, now longer");
    EXPECT_TRUE(file.IsFileDirty());
    file.CloseChunkFile();
    after = zvtest::ReadFile(path);
    EXPECT_EQ(U16At(after, 10), CNvqChunkFile::kRefreshPending);
    // Slot 0 still belongs to chunk 1, but its offset now lies behind that of slot 1: index order
    // and file order differ until the file is packed.
    EXPECT_GT(U32At(after, 16), U32At(after, 28));

    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    // The dirty state survives closing because it is read back from the header. Both chunks must
    // be readable in this state, before any packing.
    EXPECT_TRUE(file.IsFileDirty());
    EXPECT_EQ(ChunkData(file, 1), "chunk one, now longer");
    EXPECT_EQ(ChunkData(file, 2), "a longer chunk two");
    file.RefreshChunkFile();
    EXPECT_FALSE(file.IsFileDirty());
    file.CloseChunkFile();
    after = zvtest::ReadFile(path);
    EXPECT_EQ(U16At(after, 10), 0);
    EXPECT_EQ(U32At(after, 16), 204u);
    // Packed size: header and index, then frames of 32 + 21 and 32 + 18 bytes, with the gap gone.
    EXPECT_EQ(after.size(), 204u + 32 + 21 + 32 + 18);
}

TEST(NvqChunkFile, StreamedSaveRegistersTheWrittenData)
{
    std::string path = PathOf("stream.nvq");
    MakeContainer(path, 1);
    CNvqChunkFile file;
    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    // A streamed save has three steps: start it, write the data through the underlying file,
    // finish it with the same id, the returned offset and the number of bytes written. The start
    // leaves the position 16 bytes past the offset, keeping room for the frame header.
    std::uint32_t offset = file.StartIncompleteSave(1);
    EXPECT_EQ(file.GetCFileHandle()->GetPosition(), offset + 16u);
    file.GetCFileHandle()->Write("streamed bytes", 14);
    file.FinishIncompleteSave(1, offset, 14, 0, 0, 0);
    EXPECT_EQ(ChunkData(file, 1), "streamed bytes");
    // The committed mark must outlive both the packing and the close that follow it.
    file.SetFileAsCommitted();
    file.RefreshChunkFile();
    file.CloseChunkFile();
    std::string bytes = zvtest::ReadFile(path);
    EXPECT_EQ(U16At(bytes, 10), CNvqChunkFile::kCommitted);
    // Only the new frame of 32 + 14 bytes remains; the 38 bytes of the replaced chunk were packed
    // away.
    EXPECT_EQ(bytes.size(), 204u + 46);
}

TEST(NvqChunkFile, IntegrityCodes)
{
    std::string path = PathOf("integrity.nvq");
    MakeContainer(path, 2);
    const std::string good = zvtest::ReadFile(path);
    // Index slot 1 (the second chunk) sits at bytes 24..35: id, offset, size.
    struct Case {
        const char* name;
        // The two large cases would wrap in 32-bit sums: 0xFFFFFF00 + 0x100 gives 0, and 242 +
        // 0xFFFFFFFF gives 241. Either end would then seem to lie inside the file, so the range
        // checks must not rely on such a sum.
        std::uint32_t offset, size;
        int truncate; // bytes cut from the end
        int expected;
    } cases[] = {
        {"short file", U32At(good, 28), U32At(good, 32), 1, -10},
        {"offset beyond the file", 0xFFFFFF00u, 0x100, 0, -11},
        {"offset inside the index", 100, U32At(good, 32), 0, -12},
        {"end beyond the file", U32At(good, 28), 0xFFFFFFFFu, 0, -13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        bytes.resize(bytes.size() - c.truncate);
        // The truncated case writes its own values back here, so the missing byte is its only
        // damage.
        nvq::PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 28, c.offset);
        nvq::PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 32, c.size);
        ASSERT_TRUE(zvtest::WriteFile(path, bytes));
        CNvqChunkFile file;
        file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
        // Opening accepts all four files; the bad slot is reported only by the integrity test, as
        // a negative code instead of a chunk count.
        EXPECT_EQ(file.TestFileIntegrity(), c.expected);
        file.CloseChunkFile();
    }
}

TEST(NvqChunkFile, LongerFilePassesAndShortFileIsRebuilt)
{
    std::string path = PathOf("tail.nvq");
    MakeContainer(path, 2);
    std::string good = zvtest::ReadFile(path);
    ASSERT_TRUE(zvtest::WriteFile(path, good + "unused tail"));
    CNvqChunkFile file;
    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    // Bytes behind the last chunk belong to no slot and do not count as damage.
    EXPECT_EQ(file.TestFileIntegrity(), 2);
    file.CloseChunkFile();

    // Kept: a sound container opened with overwrite and no recreate.
    file.CreateOpenChunkFile(path, true, false);
    EXPECT_EQ(ChunkData(file, 2), "chunk2");
    file.CloseChunkFile();

    ASSERT_TRUE(zvtest::WriteFile(path, good.substr(0, good.size() - 1)));
    file.CreateOpenChunkFile(path, true, false);
    // One missing byte makes the container unsound, so the same call that kept it above now
    // replaces it with an empty one, and chunk 1 is lost too.
    EXPECT_FALSE(file.QueryChunk(1));
    EXPECT_EQ(file.TestFileIntegrity(), 0);
    file.CloseChunkFile();

    // Without overwrite an existing file is refused.
    EXPECT_EQ(FileCause([&] { file.CreateOpenChunkFile(path, false, false); }), FileException::generic);
}

TEST(NvqChunkFile, DamagedTrailerReadsButFailsIntegrity)
{
    std::string path = PathOf("trailer.nvq");
    MakeContainer(path, 1);
    std::string bytes = zvtest::ReadFile(path);
    bytes.back() = '?';
    ASSERT_TRUE(zvtest::WriteFile(path, bytes));
    CNvqChunkFile file;
    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    // Reading a chunk does not depend on the closing '>', but the integrity test does, and it
    // reports a bad frame by throwing rather than by a negative code.
    EXPECT_EQ(ChunkData(file, 1), "chunk1");
    EXPECT_EQ(FileCause([&] { file.TestFileIntegrity(); }), FileException::generic);
}

TEST(NvqChunkFile, DamagedFramesAndIndexAreGenericErrors)
{
    std::string path = PathOf("frames.nvq");
    MakeContainer(path, 1);
    const std::string good = zvtest::ReadFile(path);
    struct Case {
        const char* name;
        // The only frame starts at 204, so its id lies at 205 and its data size at 210. The true
        // size is 6 in a frame of 38 bytes.
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"wrong id in header", 205, 77},
        {"data larger than the frame", 210, 1000},
        {"data larger than the file", 210, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        nvq::PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + c.at, c.value);
        ASSERT_TRUE(zvtest::WriteFile(path, bytes));
        CNvqChunkFile file;
        file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
        platform::BlockHandle block = nullptr;
        void* data = nullptr;
        EXPECT_EQ(FileCause([&] { file.GetChunk(1, block, data); }), FileException::generic);
        file.CloseChunkFile();
    }
    // An index that claims more slots than the file holds.
    std::string bytes = good;
    // 64 slots would need 12 + 64 * 12 = 780 bytes, while the file has 204 + 38 = 242. The open
    // itself fails, and must leave the object closed.
    nvq::PutU16(reinterpret_cast<std::uint8_t*>(bytes.data()) + 8, 64);
    ASSERT_TRUE(zvtest::WriteFile(path, bytes));
    CNvqChunkFile file;
    EXPECT_EQ(FileCause([&] { file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode); }), FileException::generic);
    EXPECT_FALSE(file.IsFileOpened());
}

TEST(NvqChunkFile, NotAContainer)
{
    const char* contents[] = {"", "NVQ94A", "NVQ95A\x04\0\x10\0\0\0", "JFIF and more bytes"};
    for (const char* content : contents) {
        std::string path = PathOf("not.nvq");
        ASSERT_TRUE(zvtest::WriteFile(path, content));
        CNvqChunkFile file;
        // A foreign file gives NotSupportedException, not a FileException, so a caller can tell
        // "not a container" from "a damaged container".
        EXPECT_THROW(file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode), platform::NotSupportedException);
        EXPECT_FALSE(file.IsFileOpened());
    }
    // A field size other than 4.
    std::string path = PathOf("field.nvq");
    MakeContainer(path, 0);
    std::string bytes = zvtest::ReadFile(path);
    // The field is stored low byte first, so this one byte turns the 4 into a 2.
    bytes[6] = 2;
    ASSERT_TRUE(zvtest::WriteFile(path, bytes));
    CNvqChunkFile file;
    EXPECT_THROW(file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode), platform::NotSupportedException);
}

TEST(NvqChunkFile, OperationsNeedAnOpenContainer)
{
    CNvqChunkFile file;
    platform::BlockHandle block = nullptr;
    void* data = nullptr;
    EXPECT_EQ(FileCause([&] { file.QueryChunk(1); }), FileException::invalidFile);
    EXPECT_EQ(FileCause([&] { file.GetChunk(1, block, data); }), FileException::invalidFile);
    EXPECT_EQ(FileCause([&] { Save(file, 1, "x"); }), FileException::invalidFile);
    EXPECT_EQ(FileCause([&] { file.TestFileIntegrity(); }), FileException::invalidFile);
    // Even the state query throws without an open file; it does not answer false.
    EXPECT_EQ(FileCause([&] { file.IsFileDirty(); }), FileException::invalidFile);
    EXPECT_EQ(FileCause([&] { file.OpenChunkFile("", 0); }), FileException::badPath);
    EXPECT_EQ(FileCause([&] { file.CreateOpenChunkFile("", true, true); }), FileException::badPath);
    EXPECT_EQ(FileCause([&] { file.OpenChunkFile(PathOf("missing.nvq"), 0); }), FileException::fileNotFound);
    file.CloseChunkFile(); // closing a closed container only resets it

    std::string path = PathOf("twice.nvq");
    MakeContainer(path, 1);
    file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
    // A container must be closed before the object is opened again, even on the same path.
    EXPECT_EQ(FileCause([&] { file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode); }),
              FileException::invalidFile);
}

TEST(NvqChunkFile, ReadOnlyFallback)
{
    std::string dir = PathOf("ro");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    // The child may run under another user id, which needs search permission on the folders above
    // the file.
    ASSERT_EQ(::chmod(zvtest::TestHome().c_str(), 0755), 0);
    std::string path = dir + "/locked.nvq";
    MakeContainer(path, 1);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Root ignores permissions, so the check runs in a child as an ordinary user.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped first: once the user id has changed, the process no longer has the
        // right to change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        // Test assertions made in the child would be lost to the parent, so each failed step gets
        // its own exit code. The child leaves through _exit, which skips the parent's inherited
        // exit handlers and buffered output.
        int code = 0;
        try {
            CNvqChunkFile file;
            file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
            // The default mode falls back to reading when the file cannot be opened for writing.
            // Reads then work, and both ways of changing the container are refused.
            if (!file.IsReadOnly())
                code = 11;
            else if (ChunkData(file, 1) != "chunk1")
                code = 12;
            else if (FileCause([&] { Save(file, 2, "x"); }) != FileException::accessDenied)
                code = 13;
            else if (FileCause([&] { file.RemoveChunk(1); }) != FileException::accessDenied)
                code = 14;
            file.CloseChunkFile();
        } catch (...) {
            code = 15;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(NvqChunkFile, WorksOverAMemoryFile)
{
    platform::MemFile memory(1024);
    memory.SetHandle(0);
    CNvqChunkFile file;
    file.CreateAttachedChunkFile(&memory);
    Save(file, 100, "in memory");
    file.CloseChunkFile();
    EXPECT_TRUE(memory.IsOpen()); // the caller's file stays open
    // 9 data bytes and 32 bytes of frame follow the empty container.
    EXPECT_EQ(memory.GetLength(), 204u + 41);

    file.AttachChunkFile(&memory);
    EXPECT_EQ(file.TestFileIntegrity(), 1);
    EXPECT_EQ(ChunkData(file, 100), "in memory");
    file.CloseChunkFile();
    EXPECT_TRUE(memory.IsOpen());
}

TEST(NvqChunkFile, IndexWithoutSlotsInMemory)
{
    // Found by fuzzing: a header that announces no index slots.
    std::string bytes("NVQ94A\x04\x00\x00\x00\x00\x00", 12);
    // The string was built with an explicit length of 12, since its zero bytes would otherwise end
    // it early. The header alone is a sound container with no chunks.
    platform::MemFile memory(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    memory.SetHandle(0);
    CNvqChunkFile file;
    file.AttachChunkFile(&memory);
    EXPECT_EQ(file.TestFileIntegrity(), 0);
    file.CloseChunkFile();
}

namespace {

// A memory file on a disk that is full at `limit` bytes: a write past it stores
// what fits and throws diskFull, as a real disk does.
class FullDiskFile : public platform::MemFile {
public:
    // The default is the largest 64-bit value, which means no limit in practice. Tests lower it
    // for the failing step and raise it again before checking the result.
    std::uint64_t limit = ~std::uint64_t(0);
    void Write(const void* buffer, unsigned count) override
    {
        std::uint64_t at = GetPosition();
        // With limit 100, a write of 20 bytes at 90 stores 10 and then throws, so the caller is
        // left with a partly written frame.
        if (at + count > limit) {
            if (at < limit)
                MemFile::Write(buffer, static_cast<unsigned>(limit - at));
            FileException::Throw(FileException::diskFull);
        }
        MemFile::Write(buffer, count);
    }
};

} // namespace

// A save that fails half way leaves the index as it was: the container still
// passes its integrity test and every chunk that was there reads as before.
TEST(NvqChunkFile, FailedSaveLeavesTheIndexWhole)
{
    // Each case must throw somewhere inside its save, after the chunk data has begun to need new
    // space at the end.
    struct Case {
        const char* what;
        std::function<void(CNvqChunkFile&)> save;
    };
    const std::string big(400, 'x');
    const Case cases[] = {
        {"new chunk", [&](CNvqChunkFile& f) { Save(f, 3, big); }},
        {"grown chunk moving to the end", [&](CNvqChunkFile& f) { Save(f, 1, big); }},
        {"streamed chunk", [&](CNvqChunkFile& f) {
             std::uint32_t offset = f.StartIncompleteSave(1);
             f.GetCFileHandle()->Write(big.data(), 100);
             f.FinishIncompleteSave(1, offset, 100, 0, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FullDiskFile memory;
        memory.SetHandle(0);
        CNvqChunkFile file;
        file.CreateAttachedChunkFile(&memory);
        Save(file, 1, "old picture");
        Save(file, 2, "caption");
        file.CloseChunkFile();

        // Room for the streamed data but not for its trailer; no room for the others.
        memory.limit = memory.GetLength() + 120;
        // The container has 204 + 43 + 39 = 286 bytes, so the limit is 406. The streamed data ends
        // at 286 + 16 + 100 = 402 and fits, but its 16-byte trailer would reach 418. The 400-byte
        // chunks need 432 bytes each.
        file.AttachChunkFile(&memory);
        EXPECT_THROW(c.save(file), FileException);
        // This close runs with the disk still full and outside the EXPECT_THROW, so it must
        // succeed after a failed save.
        file.CloseChunkFile();

        memory.limit = ~std::uint64_t(0);
        file.AttachChunkFile(&memory);
        // Two chunks with their old contents mean that the index was not pointed at the new data
        // before that data was complete.
        EXPECT_EQ(file.TestFileIntegrity(), 2);
        EXPECT_EQ(ChunkData(file, 1), "old picture");
        EXPECT_EQ(ChunkData(file, 2), "caption");
        EXPECT_EQ(ChunkData(file, 3), "<absent>");
        file.CloseChunkFile();
    }
}

// The 17th chunk grows the index, and packing moves every chunk further in:
// when the disk cannot hold the packed file, the chunks stay where the index
// in the file says they are.
TEST(NvqChunkFile, PackingOnAFullDiskLeavesTheChunksInPlace)
{
    FullDiskFile memory;
    memory.SetHandle(0);
    CNvqChunkFile file;
    file.CreateAttachedChunkFile(&memory);
    for (int id = 1; id <= 16; ++id)
        Save(file, id, "chunk" + std::to_string(id) + std::string(50, '-'));
    file.CloseChunkFile();

    file.AttachChunkFile(&memory);
    Save(file, 17, "chunk17");
    memory.limit = memory.GetLength() + 100; // the index needs 192 bytes more
    // Saving chunk 17 fits; the failure comes at the close, when the larger index and the packing
    // need the room. The same object is attached again below, so a close that throws must still
    // release the file.
    EXPECT_THROW(file.CloseChunkFile(), FileException);

    memory.limit = ~std::uint64_t(0);
    file.AttachChunkFile(&memory);
    // The index in the file still has its 16 slots, so chunk 17 is lost while the older chunks
    // stay intact.
    EXPECT_EQ(file.TestFileIntegrity(), 16);
    for (int id = 1; id <= 16; ++id)
        EXPECT_EQ(ChunkData(file, id), "chunk" + std::to_string(id) + std::string(50, '-'));
    file.CloseChunkFile();
}
