#pragma once
// The free-rotation engine for one source size and one angle (tenths of a
// degree, positive clockwise as displayed; the engine covers -900..900 and
// reduces other angles by half turns). It knows the bounding size of the
// turned source and fills any block of that picture by bilinear sampling in
// 1/64-pixel fixed point: two table look-ups give a sample's position, four
// 6-bit weights blend it from its pixel and the right, lower and lower-right
// neighbours. Samples that fall outside the source take the background byte.
#include "channelmask.h"

#include "framework/text/gqrect.h"
#include "platform/system/memory.h"

#include <cstdint>

class GQXRotater {
public:
    // Gives the rotated size through the out arguments. Without memory for
    // its tables the engine computes their values per pixel.
    GQXRotater(int32_t* rotatedWidth, int32_t* rotatedHeight, int32_t sourceWidth, int32_t sourceHeight,
               int16_t angle);
    GQXRotater(const GQXRotater&) = delete;
    GQXRotater& operator=(const GQXRotater&) = delete;
    virtual ~GQXRotater();

    // 0xFF to start.
    virtual void SetBackground(uint8_t value) { background_ = value; }
    // The source block that a destination block samples, with the right and
    // lower neighbours of every sample; where a neighbour lies beyond the
    // source's last column or row (a source one pixel wide or high) the block
    // reaches one past it, and the caller fills that column or row with a
    // copy of the last one. False when no sample falls inside the source.
    virtual bool GetSourceRect(int32_t* x, int32_t* width, int32_t* y, int32_t* height, int32_t destinationX,
                               int32_t destinationWidth, int32_t destinationY, int32_t destinationHeight);
    // Fills the destination block (first byte: rotated pixel (destinationX,
    // destinationY)) from the source block (first byte: source pixel
    // (sourceX, sourceY)) given by GetSourceRect.
    virtual void Rotate(uint8_t* destination, int32_t destinationX, int32_t destinationWidth, int32_t destinationY,
                        int32_t destinationHeight, int32_t destinationStride, const uint8_t* source, int32_t sourceX,
                        int32_t sourceY, int32_t sourceStride, ChannelMask mask);

    // Rotate of a source block whose pixels all equal pixel: the weights of a
    // sample add up to one, so every sample inside the source is that pixel.
    virtual void RotateUniform(uint8_t* destination, int32_t destinationX, int32_t destinationWidth,
                               int32_t destinationY, int32_t destinationHeight, int32_t destinationStride,
                               const uint8_t* pixel, ChannelMask mask);

    int32_t RotatedWidth() const { return rotatedWidth_; }
    int32_t RotatedHeight() const { return rotatedHeight_; }

private:
    // trunc(64 * i * cos) and trunc(64 * i * sin) of the sampling angle.
    int32_t Cos64(int32_t i) const { return cosTable_ ? cosTable_[i] : int32_t(64.0 * i * cos_); }
    int32_t Sin64(int32_t i) const { return sinTable_ ? sinTable_[i] : int32_t(64.0 * i * sin_); }
    // The columns [first, last) of a destination row (its first column firstDx
    // from the centre, cosY and sinY of its row) whose samples fall inside the
    // source: a sample's source column and row move one way along a row, so
    // those columns are one run and the rest is background.
    void InsideRun(int32_t firstDx, int32_t count, int32_t cosY, int32_t sinY, int32_t* first, int32_t* last) const;
    template <int N>
    void RotateBlock(uint8_t* destination, int32_t destinationX, int32_t destinationWidth, int32_t destinationY,
                     int32_t destinationHeight, int32_t destinationStride, const uint8_t* source, int32_t sourceX,
                     int32_t sourceY, int32_t sourceStride, int bytesPerPixel);

    double cos_;
    double sin_;
    int32_t sourceWidth_;
    int32_t sourceHeight_;
    int32_t rotatedWidth_;
    int32_t rotatedHeight_;
    platform::BlockHandle tables_ = nullptr;
    int32_t* cosTable_ = nullptr; // the middle entry: index -R .. R
    int32_t* sinTable_ = nullptr;
    uint8_t background_ = 0xFF;
};

// Turns point about centre by angle (tenths of a degree) the way the
// rotater turns the source's corners.
void RotatePoint(GQPoint* out, const GQPoint* point, const GQPoint* centre, int32_t angle);
