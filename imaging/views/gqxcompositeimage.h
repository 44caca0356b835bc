#pragma once
// A read-only view of an overlay laid over a base image at a position: the
// overlay's mask plane decides pixel by pixel how much of it covers the base
// (an overlay without a mask plane covers it wholly). The base gives the
// view its size and attributes; outside the overlay the base reads
// unchanged. An overlay of another mode is read in the base's mode. Over an
// Indexed base the overlay either replaces a pixel wholly where its mask is
// above a threshold, or (threshold -1) is mixed in RGB and mapped back to the
// nearest palette colour. Over a Bilevel base the overlay's mask travels
// packed like its pixels, and a set mask bit lets the overlay pixel through.
#include "gqximage.h"
#include "gqxmodechangedimage.h"
#include "gqxmodechanger.h"

#include <memory>

class GQXCompositeImage : public GQXImage {
public:
    GQXCompositeImage() = default;
    ~GQXCompositeImage() override;

    // Releases what it held first; on failure nothing stays attached.
    virtual int Attach(GQXImage* base, GQXImage* overlay, const GQPoint* position, int16_t maskThreshold);
    void Release() override;
    // Always 9 with 3 latched: nothing reaches the base.
    int WriteRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags,
                  int32_t useMask) override;
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;

    const GQRect& Placement() const { return placement_; }

private:
    int ComposeRows(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& overlap, ChannelMask mask,
                    uint32_t flags);

    GQXModeChangedImage overlayInBaseMode_;
    GQXImage* overlay_ = nullptr;
    GQRect placement_{};
    int16_t maskThreshold_ = -1;
    std::unique_ptr<GQXModeChanger> toIndex_;
    std::unique_ptr<GQXModeChanger> toRGB_;
};
