/*
 * Draws polygons into the mask of a small in-memory picture and reads the mask back byte by byte.
 * Select takes the point list, a merge mode, a flag for soft edges and a feather radius; it
 * returns 0 when it has selected something and 1 for too few points. The picture keeps its mask
 * between calls, so tests that select twice depend on the order of the calls and on the merge
 * mode. The fixture supplies the tile memory and a plain 40 x 30 picture.
 */
#include "gqxmaskselect.h"

#include "editortesting.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace {

struct MaskSelectTest : ::testing::Test {
    // Declared before image, so it is built first and is still there when the picture is
    // destroyed.
    TileMemory tiles;
    std::unique_ptr<GQXTmmImage> image = MakeImage(ModeRGB, 40, 30, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 90; });
    // Reads the whole mask again on each call, so it shows the state after the latest Select.
    // Nothing checks the range: x and y must lie inside the picture.
    uint8_t MaskAt(int x, int y) { return ReadMask(image.get())[std::size_t(y) * image->Width() + x]; }
};

// Whether every pixel of the mask is 255 inside rect (right and bottom
// inclusive, as polygon corners are) and 0 outside.
::testing::AssertionResult IsExactly(const std::vector<uint8_t>& mask, int width, GQRect rect)
{
    // The width must be the mask's row length, since it alone turns an index into a place: with
    // 40, index 165 is (5, 4).
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const int x = int(i % width), y = int(i / width);
        const bool inside = x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
        if (mask[i] != (inside ? 255 : 0))
            return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << int(mask[i]);
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(MaskSelectTest, ARectanglePolygonIsSelectedInsideAndOnItsEdges)
{
    Points corners{{5, 4}, {20, 4}, {20, 15}, {5, 15}};
    GQXMaskSelect select;
    // Soft edges are asked for, yet the mask must be exactly 0 or 255: sides parallel to the axes
    // have nothing to soften.
    ASSERT_EQ(select.Select(image.get(), &corners.list, kMergeReplace, true, 0), 0);
    EXPECT_TRUE(IsExactly(ReadMask(image.get()), 40, GQRect{5, 4, 20, 15}));
    EXPECT_TRUE(image->IsSelectionActive());
    GQRect bounds;
    image->GetSelectionBounds(&bounds);
    // The bounds exclude their right and bottom, unlike the corners: the last selected pixel (20,
    // 15) gives 21 and 16.
    EXPECT_TRUE(bounds.Equals(GQRect{5, 4, 21, 16}));
    EXPECT_EQ(corners.points[0].x, 5) << "the points are given back as they were";
}

TEST_F(MaskSelectTest, FewerThanThreePointsSelectNothing)
{
    GQXMaskSelect select;
    // Without a selection the mask reads 255, not 0. Starting from that state shows that the
    // refused call neither activates a selection nor clears the mask.
    ASSERT_EQ(select.Deselect(image.get()), 0);
    Points two{{1, 1}, {9, 9}};
    EXPECT_EQ(select.Select(image.get(), &two.list, kMergeReplace, false, 0), 1);
    EXPECT_FALSE(image->IsSelectionActive());
    EXPECT_EQ(MaskAt(20, 20), 255);
}

TEST_F(MaskSelectTest, ASelfIntersectingPolygonSelectsBothLoops)
{
    // A bow tie: two triangles meeting at (20, 15).
    Points bowtie{{2, 2}, {38, 28}, {38, 2}, {2, 28}};
    GQXMaskSelect select;
    ASSERT_EQ(select.Select(image.get(), &bowtie.list, kMergeReplace, false, 0), 0);
    // The diagonals cross row 15 only at x 20. At x 8 they run near rows 6 and 24, so row 15 lies
    // between them, inside the loop; at x 20 rows 5 and 25 lie outside both.
    EXPECT_EQ(MaskAt(8, 15), 255) << "inside the left loop";
    EXPECT_EQ(MaskAt(32, 15), 255) << "inside the right loop";
    EXPECT_EQ(MaskAt(20, 5), 0) << "above the crossing";
    EXPECT_EQ(MaskAt(20, 25), 0) << "below the crossing";
}

TEST_F(MaskSelectTest, SoftDiagonalEdgesFadeAndAreFullOnePixelIn)
{
    // A right triangle with its hypotenuse from (4, 4) to (34, 24).
    Points triangle{{4, 4}, {34, 24}, {4, 24}};
    GQXMaskSelect select;
    ASSERT_EQ(select.Select(image.get(), &triangle.list, kMergeReplace, true, 0), 0);
    int between = 0;
    // The range stays clear of the sharp tips. At x 31 the ideal edge is row 22, so two rows
    // further in is row 24, still on the triangle's base.
    for (int x = 6; x < 32; ++x) {
        const int y = 4 + (x - 4) * 20 / 30; // on the ideal edge
        int edge = y;
        // Walks down from the ideal edge to the first pixel with any coverage. It ends because the
        // triangle lies below the hypotenuse in each of these columns.
        while (MaskAt(x, edge) == 0)
            ++edge;
        const uint8_t value = MaskAt(x, edge);
        between += value > 0 && value < 255;
        EXPECT_EQ(MaskAt(x, edge + 2), 255) << "further in at x " << x;
        // When the walk did not move, this is the row above the ideal edge, so it also catches
        // coverage that spills outwards.
        EXPECT_EQ(MaskAt(x, edge - 1), 0) << "outside at x " << x;
    }
    EXPECT_GT(between, 10) << "most edge pixels take values between 0 and 255";
    EXPECT_EQ(MaskAt(4, 10), 255) << "an axis-parallel edge keeps the full value";

    GQXMaskSelect hard;
    // Selects the same triangle over the soft one. With kMergeReplace no in-between value of the
    // first pass may survive.
    ASSERT_EQ(hard.Select(image.get(), &triangle.list, kMergeReplace, false, 0), 0);
    for (uint8_t value : ReadMask(image.get()))
        ASSERT_TRUE(value == 0 || value == 255) << "hard edges are full";
}

TEST_F(MaskSelectTest, FeatherSpreadsUpToItsRadiusAndStopsAtThePicture)
{
    Points corners{{0, 10}, {15, 10}, {15, 20}, {0, 20}};
    GQXMaskSelect select;
    // The last column of the rectangle is 15, so a radius of 3 reaches column 18 and not 19.
    // Upwards from row 10, row 8 is within reach and row 6 is not.
    ASSERT_EQ(select.Select(image.get(), &corners.list, kMergeReplace, false, 3), 0);
    EXPECT_GT(MaskAt(16, 15), 0);
    EXPECT_GT(MaskAt(18, 15), 0) << "three pixels out";
    EXPECT_EQ(MaskAt(19, 15), 0) << "four pixels out";
    EXPECT_EQ(MaskAt(22, 15), 0);
    EXPECT_GT(MaskAt(10, 8), 0);
    EXPECT_EQ(MaskAt(10, 6), 0);
    // Columns 4 to 10 around this pixel are all selected, so a radius of 3 meets nothing outside.
    // At x 15 the unselected columns 16 to 18 are within reach and pull the value down.
    EXPECT_EQ(MaskAt(7, 15), 255) << "the inside stays whole";
    EXPECT_EQ(MaskAt(3, 15), 255);
    EXPECT_LT(MaskAt(15, 15), 255) << "the edge softens";
}

TEST_F(MaskSelectTest, ReplaceClearsEarlierSelectionsAndIntersectKeepsTheCommonPart)
{
    GQXMaskSelect select;
    Points left{{2, 2}, {20, 2}, {20, 20}, {2, 20}};
    Points right{{10, 10}, {30, 10}, {30, 25}, {10, 25}};
    ASSERT_EQ(select.Select(image.get(), &left.list, kMergeReplace, false, 0), 0);
    // Intersecting needs the first selection still in the mask: columns 2 to 20 and 10 to 30 share
    // 10 to 20, and the rows share 10 to 20 as well.
    ASSERT_EQ(select.Select(image.get(), &right.list, kMergeIntersect, false, 0), 0);
    EXPECT_TRUE(IsExactly(ReadMask(image.get()), 40, GQRect{10, 10, 20, 20}));

    ASSERT_EQ(select.Select(image.get(), &right.list, kMergeReplace, false, 0), 0);
    EXPECT_TRUE(IsExactly(ReadMask(image.get()), 40, GQRect{10, 10, 30, 25}));
}

TEST_F(MaskSelectTest, ACombOf1500TeethSelectsExactlyItsInside)
{
    // Teeth two pixels wide with one-pixel gaps, above a solid back: every
    // gap is a bay of its own for the seed fill, far more than 1000.
    constexpr int kTeeth = 1500;
    std::vector<GQPoint> outline{{1, 20}};
    for (int t = 0; t < kTeeth; ++t) {
        // Tooth 0 goes (1, 1), (2, 1), (2, 10), (4, 10), and 4 is where tooth 1 starts. The last
        // tooth runs down to row 20 instead, and the closing side returns to (1, 20). The largest
        // x is 4499, well within int16_t.
        const int16_t a = int16_t(1 + 3 * t);
        outline.push_back({a, 1});
        outline.push_back({int16_t(a + 1), 1});
        if (t + 1 < kTeeth) {
            outline.push_back({int16_t(a + 1), 10});
            outline.push_back({int16_t(a + 3), 10});
        } else {
            outline.push_back({int16_t(a + 1), 20});
        }
    }
    Points comb(outline);
    // 4502 x 24 pixels leave a margin round the comb, so coverage that leaks outside is counted
    // too.
    image = MakeImage(ModeGray, 3 * kTeeth + 2, 24, [](int, int, uint8_t* p) { *p = 0; });
    GQXMaskSelect select;
    ASSERT_EQ(select.Select(image.get(), &comb.list, kMergeReplace, false, 0), 0);
    const std::vector<uint8_t> mask = ReadMask(image.get());
    const int width = image->Width();
    int wrong = 0;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < width; ++x) {
            const bool back = y >= 10 && y <= 20 && x >= 1 && x <= 3 * kTeeth - 1;
            // Columns 1 and 2 of each group of three belong to a tooth and column 3 is the gap: (3
            // - 1) % 3 is 2.
            const bool tooth = y >= 1 && y < 10 && x >= 1 && x <= 3 * kTeeth - 1 && (x - 1) % 3 != 2;
            wrong += mask[std::size_t(y) * width + x] != ((back || tooth) ? 255 : 0);
        }
    EXPECT_EQ(wrong, 0);
}
