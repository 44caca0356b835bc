#pragma once
// A pixel store over a packed device-independent bitmap in one moveable
// block: a 40-byte header, a colour table, bottom-up rows padded to 4 bytes.
// It is how pictures cross the clipboard and reach the file codecs, so the
// block is byte-exact: RGB pixels are kept as B, G, R (and swapped on every
// read and write), resolution is stored as 2952 pixels per metre (75 dpi,
// which reads back as 74).
#include "gqximage.h"

#include "platform/system/memory.h"

namespace platform {
class BitmapTable;
}


class GQXBitmapImage : public GQXImage {
public:
    GQXBitmapImage() = default;
    // Duplicates the block; without memory for it the copy holds none.
    GQXBitmapImage(const GQXBitmapImage& other);
    ~GQXBitmapImage() override;

    // Null also when the block could not be duplicated.
    GQXImage* Clone() const override;
    int Create(ColourMode mode, int16_t width, int16_t height, const GQPalette* palette) override;
    void Release() override;
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;

    // Loads bitmap resource id of table (null: the current table) into a
    // block of its own. 0; 9 with 2 latched when there is no such bitmap or
    // no memory for it.
    virtual int LoadResource(const platform::BitmapTable* table, unsigned id);
    // Takes over a packed DIB (1, 8, 24 or 32 bits, uncompressed, bottom-up)
    // after checking that its header, colour table and rows fit the block.
    // 0; 9 with 2 latched when it is refused (the caller keeps the block); 3
    // when its palette cannot be made.
    virtual int AttachDib(platform::BlockHandle dib);
    // The address of the rows with the block locked (header address through
    // header when given), or null. UnlockBits ends it.
    virtual uint8_t* LockBits(uint8_t** header);
    virtual void UnlockBits();
    // Hands the block to the caller, who owns it from then on.
    virtual platform::BlockHandle DetachDib();

    bool HasPixels() const { return block_ != nullptr; }
    platform::BlockHandle Dib() const { return block_; }
    int32_t RowStride() const { return stride_; }
    uint32_t BitsOffset() const { return bitsOffset_; }

private:
    int Transfer(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, bool write);
    int Refuse(platform::BlockHandle dib);

    platform::BlockHandle block_ = nullptr;
    uint32_t tableOffset_ = 0;
    uint32_t bitsOffset_ = 0;
    int32_t stride_ = 0;
    // A 32-bit DIB from elsewhere: B, G, R and a spare byte, seen as RGB.
    bool spareByte_ = false;
};
