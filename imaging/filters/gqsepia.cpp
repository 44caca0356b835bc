/*
 * Tints a row by writing it to dst as HSV, with luma as the value, and converting it to RGB in
 * place.
 */
#include "gqsepia.h"

#include "colourkernels.h"
#include "pixeltables.h"

GQSepia::GQSepia() { SetParameters(20, 15); }

void GQSepia::SetParameters(int hueDegrees, int saturationPercent)
{
    int hue = hueDegrees % 360;
    if (hue < 0)
        hue += 360;
    // Wrapping first keeps the result in 0..251; 20 degrees gives 20 * 252 / 360 = 14.
    hue_ = uint8_t(hue * 252 / 360);
    saturation_ = uint8_t(saturationPercent * 255 / 100);
}

int GQSepia::ProcessRGB(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride, int32_t srcStride)
{
    for (int y = 0; y < rows; ++y) {
        const uint8_t* p = src + y * srcStride;
        uint8_t* row = dst + y * dstStride;
        uint8_t* d = row;
        for (int x = 0; x < width; ++x, p += 3, d += 3) {
            // These writes precede the read of p, so dst must not be the source row.
            d[0] = hue_;
            d[1] = saturation_;
            d[2] = GrayOfRGB(p);
        }
        ConvertRowsHSVToRGB(RowSpan{row, row, 1, width, dstStride, dstStride, 3, 3});
    }
    return 0;
}
