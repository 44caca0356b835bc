#pragma once
// The plain pixel store: all pixels in one moveable block, rows top first
// with no gap. Bilevel rows are packed, RGB/BGR three bytes, CMYK four, every
// other mode one byte a pixel. It has no mask plane.
//
// A new image reads as its background, but the background is laid down
// lazily: rows that writes cover whole, top down from row 0 (as a file read
// or a decoder fills a picture), are never filled first. Anything else (a
// read, a write elsewhere, a copy) fills the rows not yet written before it
// goes on, so what the image shows never differs.
#include "gqximage.h"

#include "platform/system/memory.h"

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
    // Fills the rows from unwritten_ down with the background still owed.
    void PayBackground() const;

    platform::BlockHandle block_ = nullptr;
    int32_t rowBytes_ = 0;
    // Rows from here down were neither written nor filled yet; Height() when
    // nothing is owed. The value they owe is the background at Create.
    mutable int16_t unwritten_ = 0;
    uint8_t owedBackground_ = 0;
};
