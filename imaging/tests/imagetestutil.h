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

} // namespace zvtest
