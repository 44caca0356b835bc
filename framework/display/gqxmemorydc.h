#pragma once
// A composing buffer: a display context whose DC image is a tile-memory
// image of the view rectangle's size (RGB with the mask plane). Nothing
// written reaches the painter; GQXScreenXDC copies the composed picture to
// the screen. In mask mode a picture's mask plane says how much of it covers
// what is already there. Needs the tile memory manager.
#include "gqxdcimage.h"
#include "gqxdisplaycontext.h"
#include "gqxtmmimage.h"

class GQXMemoryDCImage : public GQXDCImage {
public:
    GQXMemoryDCImage() { source_ = &tiles_; }
    ~GQXMemoryDCImage() override { tiles_.Release(); }

    // Forwarded to the tile image while begun; 9 with 3 latched otherwise.
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int Begin(QPainter* dc, const GQRect& rect) override;
    void End() override;

    GQXTmmImage& Tiles() { return tiles_; }
    bool IsBegun() const { return active_; }

private:
    bool active_ = false;
    GQXTmmImage tiles_;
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
