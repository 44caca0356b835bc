#pragma once
// Paints one picture on a painter, for dialogs and previews: construct,
// Create, DrawTo, drop. The surface is true colour, so Create makes nothing;
// DrawTo converts the picture to B, G, R rows as the copy goes.
#include "devicerows.h"

#include "imaging/image/gqximage.h"

class QPainter;

class GQDCImage : public GQXImage {
public:
    ~GQDCImage() override { Release(); }

    // Always 0: a true-colour surface needs no palette objects.
    virtual int Create(const GQPalette* palette) { return 0; }
    // srcRect of source scaled (bilinear) into dstRect of the painter's device.
    virtual int DrawTo(QPainter* dc, const GQRect& dstRect, GQXImage* source, const GQRect& srcRect,
                       GQXProgress* progress);
    // 9 with 3 latched outside DrawTo.
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;

private:
    DeviceSpan span_;
};
