#pragma once
// Finished pixel rows leave a DC image for its device here: B, G, R bytes
// (three a pixel), the screen's own B, G, R, 255 (four a pixel, copied
// without conversion) or Gray (one a pixel), rows stride bytes apart.
#include "gqrect.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

class QPainter;

// The rows seen as an image without copying them; valid while rows are.
QImage WrapDeviceRows(const uint8_t* rows, int32_t stride, int width, int height, int bytesPerPixel);

// Pixels read with their mask byte first (mask, R, G, B) turned in place into
// the four-byte form above; the mask byte is dropped.
void MaskFirstToDevicePixels(uint8_t* pixels, std::size_t count);
// count B, G, R pixels into the four-byte form at device.
void BgrToDevicePixels(uint8_t* device, const uint8_t* bgr, std::size_t count);
// count R, G, B pixels into the four-byte form at device.
void RgbToDevicePixels(uint8_t* device, const uint8_t* rgb, std::size_t count);

// Where a DC image's pixel (0, 0) lands on its painter, while it is open.
struct DeviceSpan {
    QPainter* target = nullptr;
    int32_t originX = 0;
    int32_t originY = 0;

    void Open(QPainter* dc, int32_t x, int32_t y) { target = dc, originX = x, originY = y; }
    void Close() { target = nullptr; }
    // Paints rect's rows pixel for pixel; false when the span is not open.
    bool Paint(const uint8_t* rows, int32_t stride, const GQRect& rect, int bytesPerPixel) const;
};
