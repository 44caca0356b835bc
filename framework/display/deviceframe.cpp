/*
 * Keeps a picture buffer of four bytes a pixel that Begin sizes and whitens, WriteRaw fills from
 * packed colour rows and Paint sends to the painter in one call. WriteRaw and Paint need both the
 * buffer and the span that Begin opens. Discard closes the span and frees the buffer.
 */
#include "deviceframe.h"

#include "imaging/image/pixeltables.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <cstring>

int DeviceFrame::Begin(QPainter* dc, const GQRect& rect)
{
    Shape(rect, ModeRGB, ChannelsRGB);
    const std::size_t bytes = std::size_t(4) * width_ * height_;
    // Compares bytes, not shape: going from 200 x 100 to 100 x 200 keeps the same 80000-byte
    // buffer.
    if (bytes != bytes_) {
        Discard();
        pixels_ = static_cast<uint8_t*>(platform::Allocate(std::max<std::size_t>(bytes, 4)));
        if (!pixels_)
            return ImageNoMemory;
        bytes_ = bytes;
    }
    std::memset(pixels_, 0xFF, bytes_);
    span_.Open(dc, rect.left, rect.top);
    return ImageOk;
}

int DeviceFrame::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    if (!span_.target || !pixels_)
        return SetLastError(ImageNoMemory);
    const int32_t frameStride = 4 * width_;
    uint8_t* row = pixels_ + std::size_t(rect->top) * frameStride + 4 * rect->left;
    const std::size_t count = std::size_t(rect->Width());
    for (int y = rect->top; y < rect->bottom; ++y, row += frameStride, buffer += stride) {
        if (mask == ChannelsRGB) {
            RgbToDevicePixels(row, buffer, count);
            continue;
        }
        // Channels one by one: R, G, B are bytes 2, 1, 0 of a device pixel.
        const int n = ChannelCount(mask);
        // Position inside the packed source pixel: with only R and B in mask, R comes from byte 0
        // and B from byte 1 of every two.
        int at = 0;
        for (int channel = 0; channel < 3; ++channel) {
            if (!(mask & (1 << channel)))
                continue;
            for (std::size_t x = 0; x < count; ++x)
                row[4 * x + 2 - channel] = buffer[x * n + at];
            ++at;
        }
    }
    return ImageOk;
}

int DeviceFrame::Paint()
{
    if (!span_.target || !pixels_)
        return SetLastError(ImageNoMemory);
    span_.Paint(pixels_, 4 * width_, GQRect{0, 0, width_, height_}, 4);
    return ImageOk;
}

void DeviceFrame::Discard()
{
    span_.Close();
    platform::Release(pixels_);
    pixels_ = nullptr;
    bytes_ = 0;
}
