#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tmmimages.h"
#include "tmmspillfile.h"
#include "tmmtesting.h"
#include "tmmtilepool.h"

#include "platform/system/memory.h"
#include "platform/testing/pagemappings.h"

using namespace tmmtest;

namespace {

constexpr int kTileRows = 192;  // a one-channel image 256 wide has one tile per 192 rows

// A one-channel image of `tiles` tiles stacked top to bottom.
int16_t ColumnImage(int tiles, uint8_t fill = 0)
{
    return TmmCreateImage(int16_t(tiles * kTileRows), 256, fill, 0, 8, 0x01);
}

int16_t WriteTile(int16_t image, int tile, uint8_t value)
{
    TmmSelectImage(image);
    std::vector<uint8_t> row(256, value);
    return TmmPutRows(row.data(), tile * kTileRows, 0, 1, 256);
}

// Writes tiles 0..count-1 with first, first + 1, ...
void WriteTiles(int16_t image, int count, int first)
{
    for (int t = 0; t < count; ++t)
        ASSERT_EQ(WriteTile(image, t, uint8_t(first + t)), 0) << t;
}

// The first pixel of the tile, or -1000 + the error.
int ReadTile(int16_t image, int tile)
{
    TmmSelectImage(image);
    uint8_t value = 0;
    int16_t r = TmmGetRows(&value, tile * kTileRows, 0, 1, 1);
    return r < 0 ? -1000 + r : value;
}

// A low-memory handler that, asked for `reason`, deletes the image `doomed`
// names (when it names one) and clears it.
TmmLowMemoryHandler Deleting(int reason, int16_t& doomed)
{
    return [reason, &doomed](int asked) {
        if (asked != reason || !doomed)
            return 0;
        TmmDeleteImage(doomed);
        doomed = 0;
        return 1;
    };
}

off_t FileSize(const std::string& path)
{
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 ? s.st_size : -1;
}

} // namespace

TEST(TmmTiles, BudgetHoldsItsTilesAndEvictsTheLeastRecentlyLocked)
{
    Stopper stop;
    ASSERT_EQ(Start(3072), 0);
    EXPECT_EQ(TmmGetStats().residentLimit, 64);
    int16_t image = ColumnImage(70);
    WriteTiles(image, 64, 0);
    EXPECT_EQ(TmmGetStats().residentCount, 64);
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 0u);

    ASSERT_EQ(WriteTile(image, 64, 64), 0);  // evicts tile 0, the oldest
    EXPECT_EQ(TmmGetStats().residentCount, 64);
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 1u);
    EXPECT_EQ(ReadTile(image, 1), 1);        // resident: no eviction, but now the newest
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 1u);
    EXPECT_EQ(ReadTile(image, 0), 0);        // read back; evicts tile 2, not tile 1
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 2u);
    EXPECT_EQ(ReadTile(image, 1), 1);
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 2u);
    for (int t = 0; t < 65; ++t)
        EXPECT_EQ(ReadTile(image, t), t) << t;
}

TEST(TmmTiles, ReadsInPassingLeaveTheLruOrderAlone)
{
    Stopper stop;
    ASSERT_EQ(Start(3072), 0);
    int16_t image = ColumnImage(66);
    WriteTiles(image, 64, 0);
    {
        TmmReadsInPassing passing(true);
        EXPECT_EQ(ReadTile(image, 0), 0);  // resident, and still the oldest
    }
    ASSERT_EQ(WriteTile(image, 64, 64), 0);  // evicts tile 0 all the same
    EXPECT_EQ(TmmGetStats().tilesWritten, 1u);
    {
        TmmReadsInPassing passing(true);
        EXPECT_EQ(ReadTile(image, 0), 0);  // read back (evicting tile 1): a new block is the newest
    }
    EXPECT_EQ(TmmGetStats().tilesRead, 1u);
    ASSERT_EQ(WriteTile(image, 65, 65), 0);  // evicts tile 2, not tile 0
    EXPECT_EQ(TmmGetStats().tilesWritten, 3u);
    EXPECT_EQ(ReadTile(image, 0), 0);
    EXPECT_EQ(TmmGetStats().tilesRead, 1u);
    {
        TmmReadsInPassing off(false);
        EXPECT_EQ(ReadTile(image, 3), 3);  // an ordinary read: tile 3 becomes the newest
    }
    ASSERT_EQ(WriteTile(image, 64, 0), 0);
    ASSERT_EQ(WriteTile(image, 1, 1), 0);  // read back, evicting tile 4, not tile 3
    EXPECT_EQ(ReadTile(image, 3), 3);
    EXPECT_EQ(TmmGetStats().tilesRead, 2u);
}

TEST(TmmTiles, SpillFileIsPreExtendedAndGrowsOneSlotAtATime)
{
    Stopper stop;
    ASSERT_EQ(Start(96, 4096), 0);  // two resident tiles
    EXPECT_EQ(FileSize(SpillPath()), 85 * 49152 + 1);
    EXPECT_EQ(TmmGetStats().spill[0].sizeTiles, 85u);
    int16_t image = ColumnImage(92);
    WriteTiles(image, 88, 0);  // 86 evictions: slots 1..86 without growing
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 86u);
    EXPECT_EQ(TmmGetStats().spill[0].sizeTiles, 85u);
    ASSERT_EQ(WriteTile(image, 88, 88), 0);
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 87u);
    EXPECT_EQ(TmmGetStats().spill[0].sizeTiles, 86u);
    ASSERT_EQ(WriteTile(image, 89, 89), 0);
    EXPECT_EQ(TmmGetStats().spill[0].sizeTiles, 87u);
    for (int t = 0; t < 90; ++t)
        EXPECT_EQ(ReadTile(image, t), t) << t;
}

TEST(TmmTiles, ExtendingTheSpillFileReservesEveryByteUpToTheNewEnd)
{
    TmmSpillFile file;
    ASSERT_TRUE(file.Create(SpillPath()));
    ASSERT_TRUE(file.Extend(49151));
    ASSERT_TRUE(file.Extend(3 * 49152));
    ASSERT_TRUE(file.Extend(100));  // never shrinks
    struct stat s;
    ASSERT_EQ(::stat(SpillPath().c_str(), &s), 0);
    EXPECT_EQ(s.st_size, 3 * 49152 + 1);
    EXPECT_GE(int64_t(s.st_blocks) * 512, 3 * 49152 + 1) << "the space is held, not a hole";
    ASSERT_TRUE(file.Extend(4 * 49152, 2 * 49152));  // room for two tiles more
    ASSERT_TRUE(file.Extend(6 * 49152));              // within it
    ASSERT_EQ(::stat(SpillPath().c_str(), &s), 0);
    EXPECT_EQ(s.st_size, 6 * 49152 + 1);
    EXPECT_EQ(file.Length(), 6 * 49152 + 1);
    EXPECT_GE(int64_t(s.st_blocks) * 512, 6 * 49152 + 1);
    file.Close();
    EXPECT_EQ(FileSize(SpillPath()), -1);
}

TEST(TmmTiles, SpillFileIsPrivateExclusiveAndRemovedAtShutdown)
{
    std::string path = SpillPath();
    std::string target = zvtest::TestHome() + "victim";
    ASSERT_TRUE(zvtest::WriteFile(target, "keep me"));
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);  // a planted link is not followed
    {
        Stopper stop;
        ASSERT_EQ(Start(3072, 96), 0);
        struct stat s;
        ASSERT_EQ(::lstat(path.c_str(), &s), 0);
        EXPECT_TRUE(S_ISREG(s.st_mode));
        EXPECT_EQ(s.st_mode & 0777, 0600u);
        EXPECT_EQ(zvtest::ReadFile(target), "keep me");
        ASSERT_EQ(Start(3072, 96), 0);  // a second start-up makes it afresh
        EXPECT_EQ(FileSize(path), 2 * 49152 + 1);
    }
    EXPECT_EQ(FileSize(path), -1);
}

TEST(TmmTiles, StartupFailuresAreReported)
{
    Stopper stop;
    TmmSpillSetup missing{zvtest::TestHome() + "no/such/folder/TMMSPILL.TMP", 96, 0};
    EXPECT_EQ(TmmStartup(0, 3072, 1, &missing, nullptr), kTmmCreateFailed);
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(Start(3072), kTmmCannotProceed);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(Start(3072), 0);
}

TEST(TmmTiles, WithoutSpillFileTheBudgetIsAHardLimit)
{
    Stopper stop;
    ASSERT_EQ(TmmStartup(0, 96, 0, nullptr, [](int) { return 0; }), 0);
    int16_t image = ColumnImage(3);
    EXPECT_EQ(WriteTile(image, 0, 1), 0);
    EXPECT_EQ(WriteTile(image, 1, 2), 0);
    EXPECT_EQ(WriteTile(image, 2, 3), kTmmNoTileMemory);
    EXPECT_EQ(ReadTile(image, 0), 1);  // what was written stays
    EXPECT_EQ(ReadTile(image, 2), 0);
}

TEST(TmmTiles, FailedTileAllocationAsksTheHandlerThenEvicts)
{
    Stopper stop;
    std::vector<int> reasons;
    ASSERT_EQ(Start(3072, 4096, 0, [&](int reason) {
                  reasons.push_back(reason);
                  return 0;
              }),
              0);
    int16_t image = ColumnImage(3);
    ASSERT_EQ(WriteTile(image, 0, 7), 0);
    platform::FailAllocationsAfter(0);  // "no tile memory" although within budget
    EXPECT_EQ(WriteTile(image, 1, 8), 0);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(reasons, std::vector<int>{1});
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 1u);
    EXPECT_EQ(ReadTile(image, 0), 7);
    EXPECT_EQ(ReadTile(image, 1), 8);
}

TEST(TmmTiles, HandlerThatFreesMemorySparesTheSpillFile)
{
    Stopper stop;
    int16_t undo = 0;
    ASSERT_EQ(Start(96, 4096, 0, Deleting(1, undo)), 0);  // an undo state the editor can do without
    undo = ColumnImage(2);
    ASSERT_EQ(WriteTile(undo, 0, 1), 0);
    ASSERT_EQ(WriteTile(undo, 1, 2), 0);
    int16_t image = ColumnImage(1);
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 0u);
    ASSERT_EQ(WriteTile(image, 0, 3), 0);
    EXPECT_EQ(undo, 0);
    EXPECT_EQ(TmmGetStats().spill[0].slotsUsed, 0u);
    EXPECT_EQ(TmmGetStats().residentCount, 1);
    EXPECT_EQ(ReadTile(image, 0), 3);
}

TEST(TmmTiles, NoSpillSpaceCallsTheHandlerWithReasonTwo)
{
    Stopper stop;
    uint64_t freeBytes = 0;
    TmmSetFreeSpaceQuery([&](const std::string&) { return freeBytes; });
    std::vector<int> reasons;
    ASSERT_EQ(Start(96, 0, 100, [&](int reason) {
                  reasons.push_back(reason);
                  return 0;
              }),
              0);
    int16_t image = ColumnImage(5);
    ASSERT_EQ(WriteTile(image, 0, 1), 0);
    ASSERT_EQ(WriteTile(image, 1, 2), 0);
    ASSERT_EQ(WriteTile(image, 2, 3), 0);  // slot 1, the one beyond the pre-extended end
    freeBytes = (100 + 47) * 1024;         // less than a tile above the reserve
    reasons.clear();
    EXPECT_EQ(WriteTile(image, 3, 4), kTmmWriteFailed);
    EXPECT_EQ(reasons, (std::vector<int>{1, 2}));
    freeBytes = (100 + 48) * 1024;
    EXPECT_EQ(WriteTile(image, 3, 4), 0);
    EXPECT_EQ(TmmGetStats().spill[0].sizeTiles, 1u);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(ReadTile(image, t), t + 1);
}

TEST(TmmTiles, SpillFileTakesRoomForManyTilesAtOnceAboveTheReserve)
{
    Stopper stop;
    int queries = 0;
    uint64_t freeKB = 100 + 10 * 48;  // ten tiles above the reserve
    TmmSetFreeSpaceQuery([&](const std::string&) {
        ++queries;
        return freeKB * 1024;
    });
    ASSERT_EQ(Start(96, 0, 100), 0);  // two resident tiles; an empty file
    int16_t image = ColumnImage(16);
    WriteTiles(image, 3, 0);  // slot 1, the one beyond the end, without growing
    queries = 0;
    for (int t = 3; t < 13; ++t)
        ASSERT_EQ(WriteTile(image, t, uint8_t(t)), 0) << t;
    EXPECT_EQ(TmmGetStats().spill[0].sizeTiles, 10u);  // still one tile a growth
    EXPECT_EQ(queries, 1);                              // the first took room for all ten
    freeKB = 100 + 2 * 48;
    ASSERT_EQ(WriteTile(image, 13, 13), 0);  // beyond the held room: the disk is asked again
    EXPECT_EQ(queries, 2);
    ASSERT_EQ(WriteTile(image, 14, 14), 0);
    EXPECT_EQ(queries, 2);
    ASSERT_EQ(WriteTile(image, 15, 15), 0);
    EXPECT_EQ(queries, 3) << "it took no more than was free above the reserve";
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ(ReadTile(image, t), t) << t;
}

TEST(TmmTiles, FreeSpaceAboveFourGigabytesCounts)
{
    Stopper stop;
    TmmSetFreeSpaceQuery([](const std::string&) { return (uint64_t(4) << 30) + 10 * 1024; });
    ASSERT_EQ(Start(96, 0, 0), 0);  // 32-bit arithmetic would see 10 KB here
    int16_t image = ColumnImage(4);
    WriteTiles(image, 4, 0);
    EXPECT_EQ(TmmGetStats().spill[0].sizeTiles, 1u);
}

TEST(TmmTiles, HandlerMayFreeTheTileBeingEvicted)
{
    Stopper stop;
    TmmSetFreeSpaceQuery([](const std::string&) { return uint64_t(0); });
    int16_t doomed = 0;
    ASSERT_EQ(Start(96, 0, 0, Deleting(2, doomed)), 0);
    int16_t kept = ColumnImage(1);
    doomed = ColumnImage(1);
    int16_t image = ColumnImage(2);
    ASSERT_EQ(WriteTile(kept, 0, 1), 0);
    ASSERT_EQ(WriteTile(doomed, 0, 2), 0);
    ASSERT_EQ(WriteTile(image, 0, 3), 0);  // evicts kept's tile into the only slot
    ASSERT_EQ(WriteTile(image, 1, 4), 0);  // the victim is doomed's tile, freed meanwhile
    EXPECT_EQ(doomed, 0);
    EXPECT_EQ(ReadTile(image, 0), 3);
    EXPECT_EQ(ReadTile(image, 1), 4);
}

// The handler, asked for room while a spilled tile comes back, deletes the very
// image being read or written: the request fails, and the freed tiles get no
// memory and serve again.
TEST(TmmTiles, HandlerMayDeleteTheImageInUse)
{
    for (bool write : {false, true}) {
        Stopper stop;
        int16_t doomed = 0;
        ASSERT_EQ(Start(96, 4096, 0, Deleting(1, doomed)), 0);
        int16_t image = ColumnImage(3);
        WriteTiles(image, 3, 1);  // tile 0 goes to the spill file
        doomed = image;
        int result = write ? WriteTile(image, 0, 9) : ReadTile(image, 0) + 1000;
        EXPECT_EQ(result, kTmmBadHandle) << (write ? "write" : "read");
        EXPECT_EQ(doomed, 0);
        EXPECT_EQ(TmmGetStats().residentCount, 0);
        int16_t next = ColumnImage(4);
        WriteTiles(next, 4, 10);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(ReadTile(next, t), 10 + t);
        EXPECT_EQ(TmmGetStats().tileNumbers, 4);  // the three freed tiles and one more
    }
}

TEST(TmmTiles, TruncatedSpillFileFailsTheReadBack)
{
    Stopper stop;
    ASSERT_EQ(Start(96, 4096), 0);
    int16_t image = ColumnImage(4);
    WriteTiles(image, 4, 10);           // tiles 0 and 1 in slots 1 and 2
    ASSERT_EQ(ReadTile(image, 0), 10);                       // tiles 2 and 3 go to slots 3 and 4,
    ASSERT_EQ(ReadTile(image, 1), 11);                       // the resident ones are clean
    ASSERT_EQ(::truncate(SpillPath().c_str(), 2 * 49152 + 1000), 0);
    EXPECT_EQ(ReadTile(image, 2), -1000 + kTmmReadFailed);
    EXPECT_EQ(ReadTile(image, 2), -1000 + kTmmReadFailed);  // no stale block stands in for it
    EXPECT_EQ(ReadTile(image, 3), -1000 + kTmmReadFailed);
    EXPECT_EQ(ReadTile(image, 0), 10);
    EXPECT_EQ(ReadTile(image, 1), 11);
}

TEST(TmmTiles, ShutdownFreesEverything)
{
    {
        Stopper stop;
        ASSERT_EQ(Start(96, 96), 0);
        int16_t image = ColumnImage(4);
        WriteTiles(image, 4, 1);
    }
    TmmStats stats = TmmGetStats();
    EXPECT_FALSE(stats.started);
    EXPECT_EQ(stats.residentCount, 0);
    EXPECT_EQ(stats.spillFiles, 0);
    EXPECT_EQ(FileSize(SpillPath()), -1);
    EXPECT_EQ(ColumnImage(1), kTmmNoRoom);  // nothing works on a stopped manager
}

// Tiles are pieces of huge-page arenas; an emptied arena goes back unless it
// is the last, and each tile still fails under the allocation hook.
TEST(TmmTiles, TilePoolCarvesArenasAndGivesThemBack)
{
    TmmTilePool pool;
    pool.SetBudget(1000);  // full 6 MB arenas of 128 tiles
    std::vector<std::byte*> tiles;
    for (int i = 0; i < 129; ++i) {
        tiles.push_back(pool.Take());
        ASSERT_NE(tiles.back(), nullptr);
        tiles.back()[0] = std::byte(i);
        tiles.back()[kTmmTileBytes - 1] = std::byte(i);
    }
    const zvtest::Mapping first = zvtest::MappingAt(tiles[0]);
    EXPECT_EQ(first.start % platform::HugePageBytes, 0u);
    EXPECT_EQ(zvtest::MappingAt(tiles[127]).start, first.start);  // one arena holds 128
    if (zvtest::HugePagesOffered()) {
        EXPECT_TRUE(first.hugePagesAdvised);
    }
    std::byte* second = tiles[128];
    EXPECT_NE(zvtest::MappingAt(second).start, first.start);
    for (int i = 0; i < 129; ++i)
        EXPECT_EQ(tiles[i][kTmmTileBytes - 1], std::byte(i));

    pool.Give(second);  // its arena is empty but not the last: unmapped
    EXPECT_EQ(zvtest::MappingAt(second).bytes, 0u);
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(pool.Take(), nullptr);  // room in the arena, yet the hook says no
    platform::FailAllocationsAfter(-1);
    for (int i = 0; i < 128; ++i)
        pool.Give(tiles[i]);
    EXPECT_EQ(zvtest::MappingAt(tiles[0]).start, first.start);  // the last arena stays
    EXPECT_NE(pool.Take(), nullptr);
    pool.Clear();
    EXPECT_EQ(zvtest::MappingAt(tiles[0]).bytes, 0u);
}
