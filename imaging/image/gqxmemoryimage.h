#pragma once
// The plain pixel store: all pixels in one moveable block, rows top first
// with no gap. Bilevel rows are packed, RGB/BGR three bytes, CMYK four, every
// other mode one byte a pixel. It has no mask plane.
#include "gqximage.h"
#include "memory.h"

class GQXMemoryImage : public GQXImage {
public:
    GQXMemoryImage() = default;
    // Copies the pixels too; without memory for them the copy holds none.
    GQXMemoryImage(const GQXMemoryImage& other);
    ~GQXMemoryImage() override;

    // Null also when the pixels could not be copied.
    GQXImage* Clone() const override;
    int Create(ColourMode mode, int16_t width, int16_t height, const GQPalette* palette) override;
    void Release() override;
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    bool ReadsSingleRowsCheaply() override { return true; }

    bool HasPixels() const { return block_ != nullptr; }
    int32_t RowBytes() const { return rowBytes_; }

private:
    int Transfer(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, bool write);

    platform::BlockHandle block_ = nullptr;
    int32_t rowBytes_ = 0;
};
