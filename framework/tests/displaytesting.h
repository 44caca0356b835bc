#pragma once
// Pictures and surfaces for the display-context and widget tests, and the
// tile memory manager that composing contexts need.
#include "imaging/colour/gqpalette.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/tiles/gqxtmmimage.h"
#include "imaging/tiles/tmmglue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

namespace displaytest {

inline GQRect R(int l, int t, int r, int b) { return GQRect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }

// Starts the tile memory manager for the life of the object.
struct TileMemory {
    explicit TileMemory(uint16_t memoryKB = 16384)
    {
        TmmSpillSetup setup{TmmSpillFilePath(), 4096, 0};
        started = TmmStart(0, memoryKB, 1, &setup, nullptr) == 0;
    }
    ~TileMemory() { TmmStop(); }
    bool started;
};

// A picture of mode with distinct pixels: RGB (x*13, y*29, x*y), Gray and
// Indexed (x*7 + y*11), Bilevel a checker of 3-pixel cells.
template <class Store = GQXMemoryImage>
std::unique_ptr<Store> MakePicture(ColourMode mode, int w, int h)
{
    auto image = std::make_unique<Store>();
    std::unique_ptr<GQPalette> palette;
    if (mode == ModeIndexed) {
        palette.reset(GQPalette::Make(256));
        for (int i = 0; i < 256; ++i)
            palette->SetEntry(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 5));
    }
    EXPECT_EQ(image->Create(mode, int16_t(w), int16_t(h), palette.get()), 0);
    const int n = mode == ModeRGB ? 3 : 1;
    const int stride = mode == ModeBilevel ? (w + 7) / 8 : n * w;
    std::vector<uint8_t> rows(std::size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = rows.data() + y * stride;
            if (mode == ModeBilevel) {
                if (((x / 3) + (y / 3)) % 2)
                    p[x / 8] |= uint8_t(0x80 >> (x % 8));
            } else if (mode == ModeRGB) {
                p[3 * x] = uint8_t(x * 13), p[3 * x + 1] = uint8_t(y * 29), p[3 * x + 2] = uint8_t(x * y);
            } else {
                p[x] = uint8_t(x * 7 + y * 11);
            }
        }
    GQRect all = image->Bounds();
    EXPECT_EQ(image->WriteRect(rows.data(), stride, &all, image->ColourChannels(), 1, 0), 0);
    return image;
}

// The pixel (x, y) of an RGB image as 0xRRGGBB.
inline QRgb PixelOf(GQXImage& image, int x, int y)
{
    uint8_t p[4] = {};
    GQRect r = R(x, y, x + 1, y + 1);
    EXPECT_EQ(image.ReadRect(p, 4, &r, ChannelsRGB, 1), 0);
    return qRgb(p[0], p[1], p[2]);
}

// A surface of w x h filled with a colour no drawing uses.
inline QImage Surface(int w, int h, QRgb fill = qRgb(1, 2, 3))
{
    QImage surface(w, h, QImage::Format_RGB32);
    surface.fill(fill);
    return surface;
}

// Writes image under the build folder's screenshots/ and gives the path.
inline std::string SaveScreenshot(const QImage& image, const char* name)
{
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    std::string path = std::string(ZV_SCREENSHOT_DIR) + "/" + name + ".png";
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
}

} // namespace displaytest
