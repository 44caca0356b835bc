#include "devicerows.h"

#include <QPainter>

#include <cstring>

// A repaint turns millions of pixels: with AVX2 the compiler shuffles eight at a time.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZV_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define ZV_PIXEL_LOOP
#endif

QImage WrapDeviceRows(const uint8_t* rows, int32_t stride, int width, int height, int bytesPerPixel)
{
    const QImage::Format format = bytesPerPixel == 1   ? QImage::Format_Grayscale8
                                  : bytesPerPixel == 4 ? QImage::Format_RGB32
                                                       : QImage::Format_BGR888;
    return QImage(rows, width, height, stride, format);
}

ZV_PIXEL_LOOP void MaskFirstToDevicePixels(uint8_t* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, pixels += 4) {
        uint32_t v;
        std::memcpy(&v, pixels, 4);
        // Little-endian: the loaded word is B G R M from its high byte down, so
        // one byte swap gives 0xMMRRGGBB; the top byte becomes 255.
        v = __builtin_bswap32(v) | 0xFF000000u;
        std::memcpy(pixels, &v, 4);
    }
}

ZV_PIXEL_LOOP void BgrToDevicePixels(uint8_t* device, const uint8_t* bgr, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, device += 4, bgr += 3) {
        const uint32_t v = bgr[0] | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16 | 0xFF000000u;
        std::memcpy(device, &v, 4);
    }
}

ZV_PIXEL_LOOP void RgbToDevicePixels(uint8_t* device, const uint8_t* rgb, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, device += 4, rgb += 3) {
        const uint32_t v = rgb[2] | uint32_t(rgb[1]) << 8 | uint32_t(rgb[0]) << 16 | 0xFF000000u;
        std::memcpy(device, &v, 4);
    }
}

bool DeviceSpan::Paint(const uint8_t* rows, int32_t stride, const GQRect& rect, int bytesPerPixel) const
{
    if (!target)
        return false;
    if (!rect.IsEmpty())
        target->drawImage(QPoint(originX + rect.left, originY + rect.top),
                          WrapDeviceRows(rows, stride, rect.Width(), rect.Height(), bytesPerPixel));
    return true;
}
