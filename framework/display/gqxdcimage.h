#pragma once
// The write-only image of a display context: its pixel writes land on the
// device. Every read answers 9 (3 latched); Begin opens it on a painter and a
// rectangle of the device, End closes it, and writes outside that span latch 3.
#include "imaging/image/gqximage.h"

class QPainter;

class GQXDCImage : public GQXImage {
public:
    GQXImage* Clone() const override { return nullptr; }
    void Release() override {}
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override = 0;

    virtual int Begin(QPainter* dc, const GQRect& rect) = 0;
    virtual void End() = 0;

protected:
    // Size and pixel form for the span Begin opens.
    void Shape(const GQRect& rect, ColourMode mode, ChannelMask channels);
};
