// A Bilevel image's mask plane travels packed like its pixels, a bit a pixel,
// also where a request reaches beyond the image.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gqxflipimage.h"
#include "gqxmemoryimage.h"
#include "gqxmodechangedimage.h"
#include "gqxtmmimage.h"
#include "imagetestutil.h"
#include "tmmtesting.h"

using zvtest::Bytes;
using zvtest::R;

namespace {

constexpr int W = 12, H = 2;

bool Selected(int x, int y) { return (x * 7 + y * 3) % 5 < 2; }

int PackedStride(const GQRect& r) { return (r.Width() + 7) / 8; }

// Packed rows of rect, exactly sized, where bit (x, y) is selected(x, y)
// inside the image and clear outside.
Bytes Expected(const GQRect& r, const std::function<bool(int, int)>& selected)
{
    const int stride = PackedStride(r);
    Bytes out(std::size_t(stride) * r.Height(), 0);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < W && y < H && selected(x, y)) {
                const int i = x - r.left;
                out[std::size_t(y - r.top) * stride + i / 8] |= uint8_t(0x80 >> (i % 8));
            }
    return out;
}

Bytes ReadMask(GQXImage& image, const GQRect& r, int* result)
{
    Bytes out(std::size_t(PackedStride(r)) * r.Height(), 0xA5);
    *result = image.ReadRect(out.data(), PackedStride(r), &r, ChannelMaskPlane, 1);
    return out;
}

struct BilevelMask : ::testing::Test {
    tmmtest::Stopper stop;
    GQXTmmImage bits;  // Bilevel, its mask plane holds Selected
    GQXTmmImage gray;  // Gray, its mask bytes 255 where Selected

    void SetUp() override
    {
        ASSERT_EQ(tmmtest::Start(3072), 0);
        ASSERT_EQ(bits.Create(ModeBilevel, W, H, nullptr), ImageOk);
        ASSERT_EQ(gray.Create(ModeGray, W, H, nullptr), ImageOk);
        GQRect all = R(0, 0, W, H);
        Bytes packed = Expected(all, Selected);
        ASSERT_EQ(bits.WriteRect(packed.data(), PackedStride(all), &all, ChannelMaskPlane, 1, 0), ImageOk);
        Bytes bytes;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                bytes.push_back(Selected(x, y) ? 255 : 0);
        ASSERT_EQ(gray.WriteRect(bytes.data(), W, &all, ChannelMaskPlane, 1, 0), ImageOk);
    }
};

// Inside, left of the image at and off a byte boundary, above, and past the right edge.
const GQRect kRects[] = {R(2, 1, 11, 2), R(-3, 0, 12, 2), R(-8, 0, 12, 1), R(4, 0, 20, 2), R(-5, -1, 17, 2)};

} // namespace

TEST_F(BilevelMask, ReadsOfStoresAndViewsAgreeBeyondTheEdges)
{
    GQXModeChangedImage bilevelView;
    ASSERT_EQ(bilevelView.Attach(&gray, ModeBilevel, nullptr, DitherThreshold), ImageOk);
    GQXFlipImage flipped;
    ASSERT_EQ(flipped.Attach(&bits), ImageOk);
    GQXMemoryImage planeless;  // no mask plane: nothing selected
    ASSERT_EQ(planeless.Create(ModeBilevel, W, H, nullptr), ImageOk);
    struct {
        const char* name;
        GQXImage* image;
        std::function<bool(int, int)> selected;
    } images[] = {
        {"tile-memory store", &bits, Selected},
        {"Bilevel view of gray", &bilevelView, Selected},
        {"flipped", &flipped, [](int x, int y) { return Selected(x, H - 1 - y); }},
        {"store without a mask plane", &planeless, [](int, int) { return false; }},
    };
    for (auto& image : images)
        for (const GQRect& r : kRects) {
            int result = -1;
            Bytes got = ReadMask(*image.image, r, &result);
            EXPECT_EQ(result, ImageOk) << image.name << " at " << r.left << "," << r.top;
            EXPECT_EQ(got, Expected(r, image.selected)) << image.name << " at " << r.left << "," << r.top;
        }
}

TEST_F(BilevelMask, WritesBeyondTheEdgesLandOnTheirPixels)
{
    auto inverted = [](int x, int y) { return !Selected(x, y); };
    for (const GQRect& r : kRects) {
        GQRect all = R(0, 0, W, H);
        Bytes clear(std::size_t(PackedStride(all)) * H, 0);
        ASSERT_EQ(bits.WriteRect(clear.data(), PackedStride(all), &all, ChannelMaskPlane, 1, 0), ImageOk);
        // Every bit of the request set where inverted, also outside the image.
        Bytes in(std::size_t(PackedStride(r)) * r.Height(), 0);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (inverted(x, y)) {
                    const int i = x - r.left;
                    in[std::size_t(y - r.top) * PackedStride(r) + i / 8] |= uint8_t(0x80 >> (i % 8));
                }
        ASSERT_EQ(bits.WriteRect(in.data(), PackedStride(r), &r, ChannelMaskPlane, 1, 0), ImageOk);
        int result = -1;
        Bytes got = ReadMask(bits, all, &result);
        ASSERT_EQ(result, ImageOk);
        auto written = [&](int x, int y) { return r.Contains(x, y) && inverted(x, y); };
        EXPECT_EQ(got, Expected(all, written)) << r.left << "," << r.top;
    }
}
