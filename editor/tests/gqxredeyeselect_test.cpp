/*
 * Tries red-eye detection at three levels: the colour test for one pixel, the search window that
 * BuildRedEyeMask opens round a click, and the tool filter that corrects at a point given in its
 * parameters. The pictures are plain gray with one 3 x 3 pupil, so where red can be found is known
 * exactly. The mask builder and the filter both take a pair of pictures, previous and current,
 * which start out alike; the results are read from current.
 */
#include "gqxredeyeselect.h"

#include "editortesting.h"
#include "gqxtoolfilterredeye.h"
#include "redeyecorrection.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace {

// The table below lists this colour as red and the 128 gray around it as not red, so a picture
// holds exactly nine red pixels.
constexpr uint8_t kPupil[3] = {190, 30, 40};

// A gray picture with a 3 x 3 pupil whose left column is at (left, top).
std::unique_ptr<GQXTmmImage> GrayWithPupil(int width, int height, int left, int top)
{
    return MakeImage(ModeRGB, width, height, [=](int x, int y, uint8_t* p) {
        const bool pupil = x >= left && x < left + 3 && y >= top && y < top + 3;
        for (int c = 0; c < 3; ++c)
            p[c] = pupil ? kPupil[c] : 128;
    });
}

} // namespace

TEST(GQXRedeyeSelectTest, RedEnoughForItsBrightness)
{
    // The last two cases both have red 30 above green and blue, so only their brightness separates
    // them.
    const struct {
        uint8_t r, g, b;
        bool red;
    } cases[] = {
        {128, 128, 128, false}, // neutral
        {190, 30, 40, true},    // a flash-lit pupil
        {60, 20, 20, true},     // a dark one
        {255, 200, 200, false}, // pale pink: too bright for its redness
        {210, 160, 140, false}, // skin
        {120, 96, 96, false},   // d = 17: never red
        {50, 20, 20, true},     // d = 21, dark enough
        {120, 90, 90, false},   // d = 21, too bright
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRedEyePixel(c.r, c.g, c.b), c.red) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(GQXRedeyeSelectTest, TheSearchWindowGrowsWithThePicture)
{
    TileMemory memory;
    // A click d pixels left of a pupil finds it only within the window's half side.
    const struct {
        int width, distance;
        bool found;
    } cases[] = {
        {100, 2, true}, {100, 3, false}, {799, 2, true}, {799, 3, false},
        {800, 3, true}, {3040, 10, true}, {3040, 11, false}, {6000, 11, false},
    };
    // The cases pin the half side of the window: 2 at widths 100 and 799, at least 3 from 800 on,
    // 10 at 3040 and still below 11 at 6000, so the growth is capped.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.distance << " away");
        // The pupil's top row is 14, so the click on row 15 is level with its middle and the
        // nearest red pixel is exactly distance columns away.
        auto previous = GrayWithPupil(c.width, 30, 40 + c.distance, 14);
        auto current = GrayWithPupil(c.width, 30, 40 + c.distance, 14);
        GQPoint point{40, 15};
        ASSERT_EQ(BuildRedEyeMask(current.get(), previous.get(), point), 0);
        // The builder moves the point to the pupil's nearest column, not its middle. A miss leaves
        // the point at 40 and still returns 0, so the return value does not tell whether anything
        // was found.
        EXPECT_EQ(point.x, c.found ? 40 + c.distance : 40);
        const std::vector<uint8_t> mask = ReadMask(current.get());
        EXPECT_EQ(mask[std::size_t(15) * c.width + 41 + c.distance] > 0, c.found) << "the pupil's middle";
        EXPECT_EQ(mask[std::size_t(15) * c.width + 30], 0) << "gray is never selected";
    }
    EXPECT_EQ(RedEyeSearchRadius(GrayWithPupil(10, 2000, 0, 0).get()), 6) << "the longer side counts";
}

TEST(GQXRedeyeSelectTest, TheToolFilterCorrectsAtItsPointAndLeavesGrayAlone)
{
    TileMemory memory;
    GQXToolFilterRedEye filter;
    EXPECT_EQ(filter.Flags() & (kFilterHasDialog | kFilterRecent), 0);
    EXPECT_NE(filter.Flags2() & kFilterToolOnly, 0);
    // Two 16-bit numbers, low byte first: x 41 and y 15, the middle of the pupil placed at (40,
    // 14) below.
    const uint8_t params[4] = {41, 0, 15, 0};
    ASSERT_EQ(filter.SetParams(params), 1);
    uint8_t out[4] = {};
    EXPECT_EQ(filter.GetParams(out), 4);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(params, params + 4));

    auto previous = GrayWithPupil(60, 30, 40, 14);
    auto current = GrayWithPupil(60, 30, 40, 14);
    // Both rectangles are left at their defaults and the correction still happens: its place comes
    // from SetParams, which therefore has to come first.
    ASSERT_EQ(filter.Apply(previous.get(), GQRect{}, current.get(), GQRect{}), 0);
    const std::vector<uint8_t> rgb = ReadPlanes(current.get(), ChannelsRGB);
    // Three bytes a pixel, so this is the red byte, which was 190 before the correction.
    EXPECT_LT(rgb[(std::size_t(15) * 60 + 41) * 3], 60) << "the pupil went dark";
    EXPECT_EQ(rgb[(std::size_t(15) * 60 + 10) * 3], 128);
    EXPECT_FALSE(current->IsSelectionActive()) << "the selection as before";
    EXPECT_EQ(ReadMask(current.get()), ReadMask(previous.get()));

    auto gray = MakeImage(ModeGray, 20, 20, [](int, int, uint8_t* p) { *p = 90; });
    auto grayCopy = MakeImage(ModeGray, 20, 20, [](int, int, uint8_t* p) { *p = 90; });
    // A gray picture has no red to judge, and the filter answers 1 instead of 0.
    EXPECT_EQ(filter.Apply(gray.get(), GQRect{}, grayCopy.get(), GQRect{}), 1);
}
