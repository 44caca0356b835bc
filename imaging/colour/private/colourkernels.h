#pragma once
// The row routines behind every conversion that changes pixels. Each works
// on rows rows of cols pixels: src and dst point at the first pixel,
// srcStride/dstStride separate rows, srcStep/dstStep pixels within a row.
// Given the same pointer, stride and step for src and dst they work in place.
#include <cstdint>

class GQDither;
class GQPalette;

struct RowSpan {
    const uint8_t* src;
    uint8_t* dst;
    int rows;
    int cols;
    int32_t srcStride;
    int32_t dstStride;
    int srcStep;
    int dstStep;
};

// gray = GrayOfRGB (pixeltables.h)
void ConvertRowsRGBToGray(const RowSpan& s);
void ConvertRowsGrayToRGB(const RowSpan& s);
// Exchanges the first and third samples (RGB <-> BGR).
void SwapRowsRGBBGR(const RowSpan& s);
// Hue 0..251, 42 units per sixth, red at 0.
void ConvertRowsRGBToHSV(const RowSpan& s);
void ConvertRowsHSVToRGB(const RowSpan& s);
// Indices beyond the palette's colours give black.
void ConvertRowsIndexedToRGB(const RowSpan& s, const GQPalette& palette);
// One byte a pixel (255 for a set bit) from packed rows, and back (above 128
// sets the bit). Steps are not used: pixels are consecutive bytes.
void UnpackBilevelRows(const RowSpan& s);
void PackBilevelRows(const RowSpan& s);
void ConvertRowsRGBToYCC(const RowSpan& s);
void ConvertRowsYCCToRGB(const RowSpan& s);

// Copies gray bytes to dst and dithers them there to 0/255; y is the image
// row of the first row. False (nothing dithered) without a ditherer.
bool DitherRowsToBilevel(const RowSpan& s, GQDither* ditherer, int y);
// RGB pixels to indices of palette. False, with nothing written, when the
// palette's inverse map or the work row cannot be had.
bool DitherRowsToIndexed(const RowSpan& s, GQDither* ditherer, GQPalette& palette, int y);
