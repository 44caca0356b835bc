/*
 * Runs both wand selectors on small pictures made of vertical colour bands. A test clicks one or
 * more points through SelectAt, reads the mask back and compares it with a string of one character
 * per column. Selections use kMergeReplace, so a picture or wand can be used again within a test
 * without the earlier result showing through. Each test creates its TileMemory before its first
 * image, so it is destroyed after them.
 */
#include "gqxnewwandselect.h"
#include "gqxwandselect.h"

#include "editortesting.h"

#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/image/imagecopy.h"
#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <string>

using namespace editortest;

namespace {

// Columns of colours: each entry covers the columns up to its end (exclusive).
struct Band {
    int end;
    uint8_t r, g, b;
};

// The first band whose end lies past x gives the colour, so ends must rise from left to right.
// With ends 20, 30 and 40, column 20 belongs to the second band.
std::unique_ptr<GQXTmmImage> Bands(std::vector<Band> bands, int width = 40, int height = 12)
{
    return MakeImage(ModeRGB, width, height, [bands](int x, int, uint8_t* p) {
        for (const Band& band : bands)
            if (x < band.end) {
                p[0] = band.r, p[1] = band.g, p[2] = band.b;
                return;
            }
    });
}

// The selected columns of row 0 as a string: '#' selected, '.' not.
std::string SelectedColumns(GQXImage* image)
{
    const std::vector<uint8_t> mask = ReadMask(image);
    std::string row;
    for (int x = 0; x < image->Width(); ++x) {
        // All rows are compared: a partial mask value, or rows that differ, give '?', so a ragged
        // region cannot match an expected string of '#' and '.'.
        bool all = true, none = true;
        for (int y = 0; y < image->Height(); ++y) {
            all &= mask[std::size_t(y) * image->Width() + x] == 255;
            none &= mask[std::size_t(y) * image->Width() + x] == 0;
        }
        row += all ? '#' : none ? '.' : '?';
    }
    return row;
}

// A wand whose 64-level table cannot be had.
struct ShortOfMemoryWand : GQXWandSelect {
    uint8_t* AllocateTable(std::size_t bytes) override
    {
        // 32768 is 32 x 32 x 32: a request of exactly that many bytes still goes through, while a
        // larger one gets null and the wand has to settle for fewer levels.
        return bytes > 32768 ? nullptr : GQXWandSelect::AllocateTable(bytes);
    }
};

} // namespace

TEST(GQXWandSelect, TolerancesDecideHowFarTheRegionGrows)
{
    TileMemory tiles;
    auto image = Bands({{20, 100, 100, 100}, {30, 140, 100, 100}, {40, 230, 100, 100}});
    Points click{{5, 5}};
    struct Case {
        int16_t tolerance;
        std::string selected;
    } cases[] = {
        {32, std::string(20, '#') + std::string(20, '.')},
        {64, std::string(30, '#') + std::string(10, '.')},
    };
    for (const Case& c : cases) {
        GQXWandSelect wand;
        const int16_t t = c.tolerance;
        wand.SetTolerances(t, t, t, t, t, t);
        ASSERT_EQ(wand.SelectAt(image.get(), &click.list, kMergeReplace, true, 0), 0);
        EXPECT_EQ(SelectedColumns(image.get()), c.selected) << "tolerance " << t;
        EXPECT_TRUE(image->IsSelectionActive());
        EXPECT_EQ(wand.TableLevels(), 64);
    }
}

TEST(GQXWandSelect, TheSecondClickAlsoAcceptsTheFirstClicksColours)
{
    TileMemory tiles;
    auto image = Bands({{10, 100, 100, 100}, {20, 200, 50, 50}, {40, 100, 100, 100}});
    GQXWandSelect wand;
    Points one{{15, 3}};
    ASSERT_EQ(wand.SelectAt(image.get(), &one.list, kMergeReplace, true, 0), 0);
    EXPECT_EQ(SelectedColumns(image.get()), std::string(10, '.') + std::string(10, '#') + std::string(20, '.'));
    // The newer point stands first. Its colour is 100 away in red from the band in columns 10 to
    // 19, so that band can come in only through the older point at column 15.
    Points two{{25, 3}, {15, 3}};
    ASSERT_EQ(wand.SelectAt(image.get(), &two.list, kMergeReplace, true, 0), 0);
    EXPECT_EQ(SelectedColumns(image.get()), std::string(40, '#'));
}

TEST(GQXWandSelect, BilevelAndIndexedPicturesAreSeenAsGrayAndRGB)
{
    TileMemory tiles;
    auto gray = MakeImage(ModeGray, 40, 12, [](int x, int, uint8_t* p) { *p = x < 25 ? 0 : 255; });
    GQXTmmImage bilevel;
    ASSERT_EQ(bilevel.Create(ModeBilevel, 40, 12, nullptr), 0);
    ASSERT_EQ(CopyImage(&bilevel, gray.get(), ChannelsGray, 0, nullptr, 0), 0);
    Points click{{3, 3}};
    GQXWandSelect wand;
    ASSERT_EQ(wand.SelectAt(&bilevel, &click.list, kMergeReplace, true, 0), 0);
    GQXModeChangedImage bytes; // a Bilevel mask travels packed
    ASSERT_EQ(bytes.Attach(&bilevel, ModeGray, nullptr, DitherThreshold), 0);
    EXPECT_EQ(SelectedColumns(&bytes), std::string(25, '#') + std::string(15, '.'));
    EXPECT_TRUE(bilevel.IsSelectionActive());

    std::unique_ptr<GQPalette> palette(GQPalette::Make(3));
    palette->SetEntry(0, 100, 100, 100);
    palette->SetEntry(1, 140, 100, 100);
    palette->SetEntry(2, 120, 110, 90);
    // Indices run 0, 2, 1 from left to right. Entry 2 is 20, 10 and 10 away from entry 0 and is
    // accepted; entry 1 is 40 away in red and is not. Comparing bare indices would rank them the
    // other way round.
    auto indexed = MakeImage(ModeIndexed, 40, 12, [](int x, int, uint8_t* p) { *p = x < 10 ? 0 : x < 20 ? 2 : 1; },
                             palette.get());
    ASSERT_EQ(wand.SelectAt(indexed.get(), &click.list, kMergeReplace, true, 0), 0);
    EXPECT_EQ(SelectedColumns(indexed.get()), std::string(20, '#') + std::string(20, '.'))
        << "palette colours within 32 of the clicked one";
}

TEST(GQXWandSelect, ShortOfMemoryTheTableHas32Levels)
{
    TileMemory tiles;
    // 65 is within 32 below 100 only in 8-level steps: 65 >> 3 = 68 >> 3, but 65 >> 2 < 68 >> 2.
    auto image = Bands({{20, 100, 100, 100}, {40, 65, 100, 100}});
    Points click{{5, 5}};
    GQXWandSelect fine;
    ASSERT_EQ(fine.SelectAt(image.get(), &click.list, kMergeReplace, true, 0), 0);
    EXPECT_EQ(SelectedColumns(image.get()), std::string(20, '#') + std::string(20, '.'));
    // In steps of 8 both 65 and the lower limit 68 become 8, so the second band is accepted; in
    // steps of 4 they are 16 and 17, which kept it out above.
    ShortOfMemoryWand coarse;
    ASSERT_EQ(coarse.SelectAt(image.get(), &click.list, kMergeReplace, true, 0), 0);
    EXPECT_EQ(coarse.TableLevels(), 32);
    EXPECT_EQ(SelectedColumns(image.get()), std::string(40, '#'));
}

TEST(GQXWandSelect, WithoutMemoryOrPointsNothingChanges)
{
    TileMemory tiles;
    auto image = Bands({{20, 100, 100, 100}, {40, 200, 100, 100}});
    GQXMaskSelect().Deselect(image.get());
    Points none{};
    Points click{{5, 5}};
    GQXWandSelect wand;
    EXPECT_EQ(wand.SelectAt(image.get(), &none.list, kMergeReplace, true, 0), 0);
    EXPECT_FALSE(image->IsSelectionActive());
    int failures = 0;
    // Each pass permits one more allocation, so SelectAt fails at a later point each time until a
    // pass completes. The limit is lifted before the checks, and the same wand must still work
    // after a failed call.
    for (long permitted = 0;; ++permitted) {
        platform::FailAllocationsAfter(permitted);
        const int r = wand.SelectAt(image.get(), &click.list, kMergeReplace, true, 0);
        platform::FailAllocationsAfter(-1);
        if (r == 0)
            break;
        ++failures;
        EXPECT_EQ(r, 3) << "after " << permitted << " allocations";
        EXPECT_FALSE(image->IsSelectionActive()) << "after " << permitted << " allocations";
    }
    // Guards the loop itself: if SelectAt returned 0 with no allocation permitted, the checks
    // inside would never run.
    EXPECT_GE(failures, 3);
    EXPECT_EQ(SelectedColumns(image.get()), std::string(20, '#') + std::string(20, '.'));
}

TEST(GQXNewWandSelect, AcceptsByDistanceFromTheSeedColour)
{
    TileMemory tiles;
    // Columns 30 to 39 repeat the seed colour behind the refused band; that they stay unselected
    // shows the region has to be connected.
    auto image = Bands({{10, 100, 100, 100}, {20, 131, 100, 100}, {30, 131, 131, 131}, {40, 100, 100, 100}});
    Points click{{5, 5}};
    GQXNewWandSelect wand;
    ASSERT_EQ(wand.SelectAt(image.get(), &click.list, kMergeReplace, false, 0), 0);
    EXPECT_EQ(SelectedColumns(image.get()), std::string(20, '#') + std::string(20, '.'))
        << "31 in one channel is accepted, 31 in all three (93 > 64) is not";

    auto gray = MakeImage(ModeGray, 40, 12, [](int x, int, uint8_t* p) { *p = x < 10 ? 100 : x < 20 ? 132 : 133; });
    ASSERT_EQ(wand.SelectAt(gray.get(), &click.list, kMergeReplace, false, 0), 0);
    EXPECT_EQ(SelectedColumns(gray.get()), std::string(20, '#') + std::string(20, '.'));
}
