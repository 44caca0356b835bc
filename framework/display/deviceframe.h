#pragma once
// A write-only DC image over a buffer of the device's own pixels (B, G, R,
// 255) the size of the view, kept from one repaint to the next of the same
// size. A picture drawn alone in a repaint is fitted straight into it and
// painted in one pass: no composing image is written, read back and turned
// into device pixels. It starts every round white, as a new composing image.
#include "devicerows.h"
#include "gqxdcimage.h"

class DeviceFrame : public GQXDCImage {
public:
    DeviceFrame() = default;
    ~DeviceFrame() override { Discard(); }
    DeviceFrame(const DeviceFrame&) = delete;
    DeviceFrame& operator=(const DeviceFrame&) = delete;

    // Opens the frame on rect of the device, all white; 3 without memory.
    int Begin(QPainter* dc, const GQRect& rect) override;
    // R, G, B rows into the frame (a single channel lands in its own byte);
    // 9 with 3 latched when not begun.
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // The whole frame onto the device; 9 with 3 latched when not begun.
    int Paint();
    void End() override { span_.Close(); }
    // Frees the buffer.
    void Discard();

private:
    uint8_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    DeviceSpan span_;
};
