/*
 * Checks copying between images, tile by tile, with the changes of mode, size or position that the
 * two ends call for. A copy reads a tile from the source, through a view if the images differ, and
 * writes it to the destination, where the selection can hold pixels back. When the mask plane is
 * copied too, it has to go ahead of the colours. Cancelling or running out of memory ends the copy
 * with an error result.
 */
#include "gqpalette.h"
#include "gqxmemoryimage.h"
#include "imagecopy.h"
#include "imagetestutil.h"
#include "maskedstore.h"
#include "standardpalette.h"

#include "framework/progress/gqxbasicuicontext.h"
#include "framework/progress/gqxprogress.h"
#include "framework/testing/recordingprogressdialog.h"
#include "platform/system/memory.h"
#include "platform/testing/fakeclock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zvtest::RecordingProgressDialog;

using namespace zvtest;

namespace {

// Fills an RGB image with bytes that rise by 7 and wrap at 256, so neighbouring pixels differ. A
// failed ASSERT in here leaves this helper but not the test that called it.
void MakeRamp(GQXMemoryImage& image, int width, int height)
{
    ASSERT_EQ(image.Create(ModeRGB, int16_t(width), int16_t(height), nullptr), ImageOk);
    Bytes pixels(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    GQRect all = image.Bounds();
    ASSERT_EQ(image.WriteRect(pixels.data(), width * 3, &all, ChannelsRGB, 1, 0), ImageOk);
}
} // namespace

TEST(ImageCopy, SameModeCopiesEveryTile)
{
    GQXMemoryImage src, dst;
    // The tiles are 128, 128 and 44 wide, and 128 and 2 high, six in all.
    MakeRamp(src, 300, 130); // several 128 x 128 tiles, the last ones partial
    ASSERT_EQ(dst.Create(ModeRGB, 300, 130, nullptr), ImageOk);
    ASSERT_EQ(CopyImage(&dst, &src, ChannelsRGB, 0, nullptr, 1), ImageOk);
    EXPECT_EQ(ReadAll(dst, ChannelsRGB, 3), ReadAll(src, ChannelsRGB, 3));
}

TEST(ImageCopy, OtherModesGoThroughAModeChangedView)
{
    GQXMemoryImage src, gray, indexed;
    ASSERT_EQ(src.Create(ModeRGB, 2, 1, nullptr), ImageOk);
    Bytes px = {255, 0, 0, 51, 102, 153};
    GQRect all = src.Bounds();
    src.WriteRect(px.data(), 6, &all, ChannelsRGB, 1, 0);
    ASSERT_EQ(gray.Create(ModeGray, 2, 1, nullptr), ImageOk);
    ASSERT_EQ(CopyImage(&gray, &src, ChannelsRGB, 0, nullptr, 1), ImageOk);
    // The weights 77, 150 and 29 add up to 256, hence the shift by 8. Pure red gives 77 * 255 >> 8
    // = 76, and the second pixel 23664 >> 8 = 92.
    EXPECT_EQ(ReadAll(gray, ChannelsGray, 1), (Bytes{76, (77 * 51 + 150 * 102 + 29 * 153) >> 8}));

    // To Indexed the copy dithers in order onto the standard palette.
    std::unique_ptr<GQPalette> standard(MakeStandardPalette());
    ASSERT_EQ(indexed.Create(ModeIndexed, 2, 1, standard.get()), ImageOk);
    ASSERT_EQ(CopyImage(&indexed, &src, ChannelsRGB, 0, nullptr, 1), ImageOk);
    // The channels are exact multiples of 51, the step of the cube: 255 is level 5, and 51, 102,
    // 153 are levels 1, 2, 3. Dithering therefore has no remainder to spread.
    EXPECT_EQ(ReadAll(indexed, ChannelsGray, 1), (Bytes{StandardCubeIndex(5, 0, 0), StandardCubeIndex(1, 2, 3)}));

    // CopyFrom makes the image like its source first.
    GQXMemoryImage copy;
    ASSERT_EQ(copy.CopyFrom(&indexed, nullptr), ImageOk);
    EXPECT_EQ(copy.Mode(), ModeIndexed);
    EXPECT_TRUE(*copy.Palette() == *standard);
    EXPECT_EQ(ReadAll(copy, ChannelsGray, 1), ReadAll(indexed, ChannelsGray, 1));
}

TEST(ImageCopy, RectanglesGoThroughCropWindows)
{
    GQXMemoryImage src, dst;
    MakeRamp(src, 4, 4);
    ASSERT_EQ(dst.Create(ModeRGB, 5, 5, nullptr), ImageOk);
    GQRect from = R(1, 1, 3, 3), to = R(2, 3, 4, 5);
    ASSERT_EQ(CopyImageRect(&dst, &to, &src, &from, ChannelsRGB, 0, nullptr, 1), ImageOk);
    Bytes got = ReadAll(dst, ChannelsRGB, 3);
    Bytes want = ReadAll(src, ChannelsRGB, 3);
    // Both rectangles are 2 x 2, so nothing is scaled: source (1, 1) lands on (2, 3) and source
    // (2, 2) on (3, 4). The second check looks at the blue byte.
    EXPECT_EQ(got[(3 * 5 + 2) * 3], want[(1 * 4 + 1) * 3]);
    EXPECT_EQ(got[(4 * 5 + 3) * 3 + 2], want[(2 * 4 + 2) * 3 + 2]);
    EXPECT_EQ(got[0], 0xFF); // untouched
    GQRect empty = R(0, 0, 0, 3);
    EXPECT_EQ(CopyImageRect(&dst, &empty, &src, &from, ChannelsRGB, 0, nullptr, 1), ImageOk);
}

TEST(ImageCopy, MaskPlaneFirstAndNeverBlended)
{
    MaskedStore src(2, 1, 50), dst(2, 1, 10);
    src.Mask(0, 0) = 255;
    // With the selection active, colours pass through the destination's mask. If they were copied
    // before the mask plane, the old mask would decide which pixels change.
    dst.SetSelectionActive(true);
    ASSERT_EQ(CopyImage(&dst, &src, ChannelsRGB | ChannelMaskPlane, 1, nullptr, 1), ImageOk);
    EXPECT_EQ(dst.Mask(0, 0), 255);
    EXPECT_EQ(dst.Mask(1, 0), 0);
    EXPECT_EQ(dst.Pixel(0, 0)[0], 50); // the new mask selects it
    EXPECT_EQ(dst.Pixel(1, 0)[0], 10); // and protects this one
}

TEST(ImageCopy, CancelledCopyAnswersTwoAfterTheCurrentTile)
{
    FakeClock clock;
    RecordingProgressDialog::Install();
    RecordingProgressDialog::SetCancelled(true);
    GQXBasicUIContext context;
    GQXMemoryImage src;
    // At 300 x 10 the copy has three tiles side by side, so a single write shows that it stopped
    // after the first.
    MakeRamp(src, 300, 10);
    MaskedStore dst(300, 10);
    {
        GQXProgress progress(&context);
        EXPECT_EQ(CopyImage(&dst, &src, ChannelsRGB, 0, &progress, 1), ImageBadArgument);
    }
    EXPECT_EQ(dst.writes, 1);
    RecordingProgressDialog::Uninstall();
}

TEST(ImageCopy, ProgressRunsToTheEnd)
{
    FakeClock clock;
    RecordingProgressDialog::Record& shown = RecordingProgressDialog::Install();
    GQXBasicUIContext context;
    GQXMemoryImage src, dst;
    MakeRamp(src, 200, 300);
    ASSERT_EQ(dst.Create(ModeGray, 200, 300, nullptr), ImageOk);
    {
        GQXProgress progress(&context);
        ASSERT_EQ(CopyImage(&dst, &src, ChannelsRGB, 0, &progress, 1), ImageOk);
    }
    // This has to be an ASSERT: back() on an empty vector is undefined.
    ASSERT_FALSE(shown.percents.empty());
    EXPECT_TRUE(std::is_sorted(shown.percents.begin(), shown.percents.end()));
    EXPECT_EQ(shown.percents.back(), 100);
    RecordingProgressDialog::Uninstall();
}

TEST(ImageCopy, FailuresStopTheCopy)
{
    GQXMemoryImage src, dst, small;
    MakeRamp(src, 10, 10);
    ASSERT_EQ(dst.Create(ModeRGB, 10, 10, nullptr), ImageOk);
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(CopyImage(&dst, &src, ChannelsRGB, 0, nullptr, 1), ImageNoMemory);
    // The failures are switched off before small is created, as that needs memory too, and again
    // at the end so that they do not reach later tests.
    platform::FailAllocationsAfter(-1);
    ASSERT_EQ(small.Create(ModeRGB, 5, 5, nullptr), ImageOk);
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(CopyImage(&small, &src, ChannelsRGB, 0, nullptr, 1), ImageNoMemory); // the scaling view
    platform::FailAllocationsAfter(-1);
}
