#pragma once
// A composing buffer: a display context whose DC image is a tile-memory
// image of the view rectangle's size (RGB with the mask plane). Nothing
// written reaches the painter; GQXScreenXDC copies the composed picture to
// the screen. In mask mode a picture's mask plane says how much of it covers
// what is already there. Needs the tile memory manager.
//
// The composing image outlives End: a view repaints at the same size again and
// again, and fresh tile memory for every repaint costs more than the drawing.
// Begin at the same size clears what the last round wrote; at another size, or
// after Discard, it starts a new image.
#include "gqxdcimage.h"
#include "gqxdisplaycontext.h"

#include "imaging/tiles/gqxtmmimage.h"

class GQXMemoryDCImage : public GQXDCImage {
public:
    GQXMemoryDCImage() { source_ = &tiles_; }
    ~GQXMemoryDCImage() override { Discard(); }

    // Forwarded to the tile image while begun; 9 with 3 latched otherwise.
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // Every pixel and mask byte start as 255, as in a new tile image.
    int Begin(QPainter* dc, const GQRect& rect) override;
    // Closes the image and keeps its tiles for the next Begin.
    void End() override { active_ = false; }
    // Closes the image and releases its tiles.
    void Discard();

    GQXTmmImage& Tiles() { return tiles_; }
    bool IsBegun() const { return active_; }

private:
    // Back to the state of a new image: what was written since the last Begin
    // becomes 255 again.
    int Clear();

    bool active_ = false;
    GQXTmmImage tiles_;
    // What writes reached since the last Begin, colour and mask plane apart:
    // outside them the kept image still holds 255.
    GQRect colourWritten_;
    GQRect maskWritten_;
};

class GQXMemoryDC : public GQXDisplayContext {
public:
    GQXDCImage* GetDCImage() override { return &image_; }
    int DrawImage(const GQRect& dstRect, GQXImage* image, const GQRect& srcRect, GQXProgress* progress) override;
    void SetMaskMode(bool on) override { maskMode_ = on; }
    bool GetMaskMode() override { return maskMode_; }

    GQXMemoryDCImage& Image() { return image_; }

private:
    GQXMemoryDCImage image_;
    bool maskMode_ = false;
};
