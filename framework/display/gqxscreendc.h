#pragma once
// Drawing straight onto a screen surface (a widget's or a backing image's
// painter). The surface is true colour: the DC image takes B, G, R rows and
// the image copy converts every other mode on the way. Screen drawing uses
// the fast resampling (nearest neighbour).
#include "devicerows.h"
#include "gqxdcimage.h"
#include "gqxdisplaycontext.h"

class GQXScreenDCImage : public GQXDCImage {
public:
    // 9 with 3 latched when not begun.
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // Rows already in the device's four-byte form (devicerows.h); 9 with 3
    // latched when not begun.
    int WriteDeviceRows(const uint8_t* rows, int32_t stride, const GQRect& rect);
    int Begin(QPainter* dc, const GQRect& rect) override;
    void End() override { span_.Close(); }

private:
    DeviceSpan span_;
};

class GQXScreenDC : public GQXDisplayContext {
public:
    GQXScreenDC() { smooth_ = 0; }
    GQXDCImage* GetDCImage() override { return &image_; }

protected:
    GQXScreenDCImage& ScreenImage() { return image_; }

private:
    GQXScreenDCImage image_;
};
