/*
 * Checks a view that runs an image pipe over its source's pixels at the moment they are read. For
 * each read the view fetches a band widened by the kernel's margin, puts the background byte where
 * the band leaves the picture, and hands it to the pipe, whose output becomes the answer. Mask
 * reads and writes go round the pipe, and indexed pixels are filtered as RGB and turned back into
 * indices. Source and pipe are borrowed: they must live while attached, and Release lets go of the
 * pipe without destroying it.
 */
#include "gqblur2pass.h"
#include "gqpalette.h"
#include "gqremappipe.h"
#include "gqxfilteredimage.h"
#include "gqxmemoryimage.h"
#include "imagetestutil.h"
#include "maskedstore.h"
#include "standardpalette.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zvtest;

namespace {
// A 3 x 3 pipe that keeps the band it was given and answers with its centre.
class BandRecorder final : public GQImagePipe {
public:
    // A kernel of 3 needs one extra pixel on each side, which is why the band has rows + 2 rows.
    int16_t GetKernelSize() override { return 3; }
    // Writes nothing and answers 3 rather than the 0 of ProcessGray; the test using this pipe has
    // a gray source.
    int ProcessRGB(uint8_t*, const uint8_t*, int, int, int32_t, int32_t) override { return 3; }
    int ProcessGray(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                    int32_t srcStride) override
    {
        // The source pointer is the band's top left corner, margin included. assign replaces the
        // previous band, so only the last call is kept, and a full-size band shows that one call
        // covered the picture.
        band.assign(src, src + std::size_t(srcStride) * (rows + 2));
        bandWidth = srcStride;
        // Output (x, y) comes from band position (x + 1, y + 1). With a stride of 12, output (0,
        // 0) is byte 13.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                dst[y * dstStride + x] = src[(y + 1) * srcStride + x + 1];
        return 0;
    }
    Bytes band;
    // Holds the stride in bytes, which for gray is the picture's width plus both margins.
    int bandWidth = 0;
};

void MakeGray(GQXMemoryImage& image, int w, int h, uint8_t value)
{
    ASSERT_EQ(image.Create(ModeGray, int16_t(w), int16_t(h), nullptr), ImageOk);
    WriteAll(image, Bytes(std::size_t(w) * h, value), 1);
}
} // namespace

TEST(FilteredImage, ReadsABandWidenedByTheMarginWithBackgroundOutside)
{
    GQXMemoryImage source;
    MakeGray(source, 10, 10, 0);
    BandRecorder pipe;
    GQXFilteredImage view;
    ASSERT_EQ(view.Attach(&source, &pipe), ImageOk);
    EXPECT_EQ(view.Width(), 10);
    Bytes out(100);
    GQRect all = R(0, 0, 10, 10);
    ASSERT_EQ(view.ReadRect(out.data(), 10, &all, ChannelsGray, 1), ImageOk);
    // 10 + 2 margin pixels give 12, and 12 x 12 rows and columns give the 144 bytes checked next.
    ASSERT_EQ(pipe.bandWidth, 12);
    ASSERT_EQ(pipe.band.size(), 144u);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool outside = x == 0 || y == 0 || x == 11 || y == 11;
            ASSERT_EQ(pipe.band[y * 12 + x], outside ? 0xFF : 0) << x << "," << y;
        }
    // The white rim must not leak into the result: the pipe answers with centres, and these are
    // all black.
    EXPECT_EQ(out, Bytes(100, 0));
}

TEST(FilteredImage, EdgesAreFilteredAgainstTheBackgroundByte)
{
    // A black 4 x 3 picture blurred: the view must give what the blur gives
    // on the picture framed by the background byte.
    for (int background : {0xFF, 0x00, 0x40}) {
        GQXMemoryImage source;
        MakeGray(source, 4, 3, 0);
        GQBlur2Pass3x3 blur;
        GQXFilteredImage view;
        ASSERT_EQ(view.Attach(&source, &blur), ImageOk);
        view.SetBackground(uint8_t(background));
        // The frame adds one pixel on each side, so 4 x 3 becomes 6 x 5.
        Bytes framed(6 * 5, uint8_t(background));
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 4; ++x)
                framed[y * 6 + x] = 0;
        Bytes expected(12);
        // The blur gets the framed picture's first byte, the output's size and both strides, 4 out
        // and 6 in, just as it would get a band from the view.
        ASSERT_EQ(blur.ProcessGray(expected.data(), framed.data(), 4, 3, 4, 6), 0);
        EXPECT_EQ(ReadAll(view, ChannelsGray, 1), expected) << background;
        if (background == 0xFF) {
            EXPECT_GT(expected[0], 0); // the corner sees white
        }
    }
}

TEST(FilteredImage, MaskPlaneIsReadUnfilteredAndWritesPassUnfiltered)
{
    MaskedStore store(4, 4, 50);
    store.Mask(1, 1) = 200;
    // Inverting makes it plain whether a byte went through the pipe: a filtered mask of 200 would
    // read 55, and a filtered write of 10 would store 245.
    uint8_t invert[256];
    for (int i = 0; i < 256; ++i)
        invert[i] = uint8_t(255 - i);
    auto pipe = std::make_unique<GQRemapPipe>(invert);
    {
        GQXFilteredImage view;
        ASSERT_EQ(view.Attach(&store, pipe.get()), ImageOk);
        Bytes mask = ReadAll(view, ChannelMaskPlane, 1);
        // Byte 5 is pixel (1, 1) in rows of four. The picture's 50 reads as 255 - 50 = 205 below,
        // so the pipe is at work on colour alone.
        EXPECT_EQ(mask[5], 200);
        EXPECT_EQ(mask[0], 0);
        EXPECT_EQ(ReadAll(view, ChannelsRGB, 3), Bytes(48, 205));
        WriteAll(view, Bytes(48, 10), 3);
        EXPECT_EQ(ReadAll(store, ChannelsRGB, 3), Bytes(48, 10));
        view.Release();
        EXPECT_EQ(view.Pipe(), nullptr);
    }
    // The pipe outlives the view and still works.
    uint8_t b = 1, out = 0;
    EXPECT_EQ(pipe->ProcessGray(&out, &b, 1, 1, 1, 1), 0);
    EXPECT_EQ(out, 254);
}

TEST(FilteredImage, IndexedSourcesAreFilteredInRGBAndComeBackAsIndices)
{
    std::unique_ptr<GQPalette> palette(MakeStandardPalette());
    GQXMemoryImage source;
    ASSERT_EQ(source.Create(ModeIndexed, 3, 2, palette.get()), ImageOk);
    const uint8_t red = uint8_t(StandardCubeIndex(5, 0, 0));
    WriteAll(source, Bytes(6, red), 1);
    uint8_t toCyan[256];
    for (int i = 0; i < 256; ++i)
        toCyan[i] = uint8_t(255 - i);
    GQRemapPipe pipe(toCyan);
    GQXFilteredImage view;
    ASSERT_EQ(view.Attach(&source, &pipe), ImageOk);
    EXPECT_EQ(view.Mode(), ModeIndexed);
    // Red (255, 0, 0) inverts to cyan (0, 255, 255), an exact cube colour. Inverting the index
    // byte itself would name some unrelated colour.
    EXPECT_EQ(ReadAll(view, ChannelsGray, 1), Bytes(6, uint8_t(StandardCubeIndex(0, 5, 5))));
}

TEST(FilteredImage, PixelsOfTwoOrFourBytesAreRefused)
{
    GQXMemoryImage source;
    ASSERT_EQ(source.Create(ModeCMYK, 2, 2, nullptr), ImageOk);
    GQRemapPipe pipe(nullptr);
    GQXFilteredImage view;
    // Attach accepts the four-byte mode; the refusal comes from ReadRect, which must leave the
    // caller's buffer as it was.
    ASSERT_EQ(view.Attach(&source, &pipe), ImageOk);
    Bytes out(16, 0x11);
    GQRect all = R(0, 0, 2, 2);
    EXPECT_EQ(view.ReadRect(out.data(), 8, &all, ChannelsCMYK, 1), ImageNoMemory);
    EXPECT_EQ(out, Bytes(16, 0x11));
}

TEST(FilteredImage, RunFillsRepeatTheGivenPixelAndBytes)
{
    GQXFilteredImage view;
    uint8_t pixel[3] = {1, 2, 3};
    uint8_t out[9] = {};
    // The count here is in pixels, so 3 fills nine bytes; FillByteRun below counts bytes and takes
    // one source byte for each. Neither needs an attached source.
    view.FillPixelRun(out, 3, ChannelsRGB, pixel);
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    uint8_t bytes[4] = {9, 8, 7, 6};
    view.FillByteRun(out, 4, ChannelsRGB, bytes);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{9, 8, 7, 6}));
}
