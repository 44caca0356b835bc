#pragma once
// Small helpers for image tests: rectangles, whole-image reads and writes.
#include "gqximage.h"

#include <gtest/gtest.h>

#include <vector>

namespace zvtest {

using Bytes = std::vector<uint8_t>;

inline GQRect R(int l, int t, int r, int b) { return GQRect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }

// Reads the whole image with rows of width * bytesPerPixel bytes.
inline Bytes ReadAll(GQXImage& image, ChannelMask mask, int bytesPerPixel)
{
    Bytes out(std::size_t(image.Width()) * image.Height() * bytesPerPixel);
    GQRect all = image.Bounds();
    EXPECT_EQ(image.ReadRect(out.data(), image.Width() * bytesPerPixel, &all, mask, 1), ImageOk);
    return out;
}

// Writes the whole image's colour channels from rows of width * bytesPerPixel bytes.
inline void WriteAll(GQXImage& image, Bytes pixels, int bytesPerPixel)
{
    GQRect all = image.Bounds();
    ASSERT_EQ(image.WriteRect(pixels.data(), image.Width() * bytesPerPixel, &all, image.ColourChannels(), 1, 0),
              ImageOk);
}

// Makes image a w x h Gray image whose pixel (x, y) is 10 * y + x.
inline void MakeGrayRamp(GQXImage& image, int w, int h)
{
    ASSERT_EQ(image.Create(ModeGray, int16_t(w), int16_t(h), nullptr), ImageOk);
    Bytes px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(uint8_t(10 * y + x));
    WriteAll(image, px, 1);
}

// An image of a given size and mode whose pixels are never read: for
// checking the sizes and structure that views build.
class SizeOnlyImage final : public GQXImage {
public:
    SizeOnlyImage(ColourMode mode, int width, int height, const GQPalette* palette = nullptr)
    {
        mode_ = mode;
        width_ = int16_t(width);
        height_ = int16_t(height);
        channels_ = mode == ModeRGB ? ChannelsRGB : ChannelsGray;
        SetPaletteCopy(palette);
    }
};

} // namespace zvtest
