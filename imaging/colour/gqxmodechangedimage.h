#pragma once
// A view of its source in another colour mode: reads convert the source's
// pixels forward, writes convert the caller's pixels back. Usually built on
// the stack: Attach, read or write, drop. The source must outlive the view
// and keep its mode and palette meanwhile.
#include "gqximage.h"
#include "gqxmodechanger.h"

#include <memory>

class GQXModeChangedImage : public GQXImage {
public:
    GQXModeChangedImage() = default;
    ~GQXModeChangedImage() override;

    // 0; 3 when the pair has no converter or memory runs out; 9 with 2
    // latched for an Indexed mode without a palette.
    virtual int Attach(GQXImage* source, ColourMode mode, const GQPalette* palette, DitherKind ditherKind);
    void Release() override;
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;

private:
    int ReadMask(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);
    int WriteMask(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);

    std::unique_ptr<GQXModeChanger> forward_;
    std::unique_ptr<GQXModeChanger> backward_;
    std::unique_ptr<GQXModeChanger> bilevelToGrayMask_;
    std::unique_ptr<GQXModeChanger> grayToBilevelMask_;
};
