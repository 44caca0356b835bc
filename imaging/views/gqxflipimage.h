#pragma once
// Its source flipped top to bottom: view pixel (x, y) is source pixel
// (x, H-1-y). Whole rows move, so packed Bilevel rows need no detour, and
// writes keep the caller's selection blending.
#include "gqximage.h"

class GQXFlipImage : public GQXImage {
public:
    ~GQXFlipImage() override;

    virtual int Attach(GQXImage* source);
    void Release() override;
    int ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int WriteRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags,
                  int32_t useMask) override;

private:
    GQRect SourceRect(const GQRect& rect) const;
    void Flip(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask mask) const;
};
