#pragma once
// Tile images for the editor's tests: the tile memory manager started around
// a test, pictures made from a pixel function, and their planes read back.
#include "framework/text/gqlist.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/tiles/gqxtmmimage.h"
#include "imaging/tiles/tmmtiles.h"
#include "platform/files/folders.h"
#include "platform/resourcetables/resourcestrings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

const platform::StringTable& quelvar_strings();

namespace editortest {

// The program's texts, for tests that read what a message said.
inline void UseProgramStrings() { platform::SetCurrentStringTable(&quelvar_strings()); }

// The manager runs while the object lives; handler frees memory on demand.
struct TileMemory {
    explicit TileMemory(uint16_t memoryKB = 16384, TmmLowMemoryHandler handler = nullptr)
    {
        TmmSpillSetup setup{platform::CacheFolder() + "TMMSPILL.TMP", 4096, 0};
        EXPECT_EQ(TmmStartup(0, memoryKB, 1, &setup, std::move(handler)), 0);
    }
    ~TileMemory() { TmmShutdown(); }
};

using PixelFunction = std::function<void(int x, int y, uint8_t* pixel)>;

// A tile image of mode (RGB, Gray or Indexed with palette) whose pixels the function gives.
inline std::unique_ptr<GQXTmmImage> MakeImage(ColourMode mode, int width, int height, const PixelFunction& pixel,
                                              const GQPalette* palette = nullptr)
{
    auto image = std::make_unique<GQXTmmImage>();
    EXPECT_EQ(image->Create(mode, int16_t(width), int16_t(height), palette), 0);
    const int n = mode == ModeRGB ? 3 : 1;
    std::vector<uint8_t> rows(std::size_t(width) * height * n);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixel(x, y, &rows[(std::size_t(y) * width + x) * n]);
    const GQRect whole{0, 0, int16_t(width), int16_t(height)};
    EXPECT_EQ(image->WriteRect(rows.data(), width * n, &whole, n == 3 ? ChannelsRGB : ChannelsGray, 1, 0), 0);
    return image;
}

// One plane set of the whole image, row after row (channels 0x80: the mask).
inline std::vector<uint8_t> ReadPlanes(GQXImage* image, ChannelMask channels)
{
    int n = 0;
    for (ChannelMask c = channels; c; c &= c - 1)
        ++n;
    std::vector<uint8_t> bytes(std::size_t(image->Width()) * image->Height() * n);
    const GQRect whole = image->Bounds();
    EXPECT_EQ(image->ReadRect(bytes.data(), image->Width() * n, &whole, channels, 1), 0);
    return bytes;
}

inline std::vector<uint8_t> ReadMask(GQXImage* image) { return ReadPlanes(image, ChannelMaskPlane); }

// A point list that owns its points.
struct Points {
    Points(std::initializer_list<GQPoint> points) : Points(std::vector<GQPoint>(points)) {}
    explicit Points(std::vector<GQPoint> all) : points(std::move(all))
    {
        for (GQPoint& p : points)
            list.Append(&p);
    }
    std::vector<GQPoint> points;
    GQList list{10, 1000};
};

} // namespace editortest
