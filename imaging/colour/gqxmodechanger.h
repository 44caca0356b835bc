#pragma once
// Row converters between colour modes. CreateModeChanger picks the
// conversion (and, for Bilevel and Indexed targets, the ditherer) for a pair
// of modes; Convert then turns bands of rows from one mode to the other.
// Pairs that change no pixels (modes without a defined layout) keep the
// destination untouched; the diagonal copies.
#include "colourmode.h"

#include <cstdint>

class GQDither;
class GQPalette;

class GQXModeChanger {
public:
    GQXModeChanger() = default;
    GQXModeChanger(const GQXModeChanger&) = delete;
    GQXModeChanger& operator=(const GQXModeChanger&) = delete;
    virtual ~GQXModeChanger();

    // rows x cols pixels; strides between rows, steps between pixels of the
    // byte-per-sample modes (Bilevel rows are always packed); y is the image
    // row of the first row (it phases the ordered patterns). HSV sources may
    // be turned into RGB in place, so callers pass source rows they own.
    // False when memory (or a palette's inverse map) could not be had: then
    // nothing was written. The base copies rows unchanged.
    virtual bool Convert(uint8_t* src, uint8_t* dst, int rows, int cols, int y, int x, int32_t srcStride,
                         int32_t dstStride, int srcStep, int dstStep);

protected:
    // A scratch buffer of at least rows * rowBytes, kept between calls; null
    // when memory runs out.
    uint8_t* GetScratch(int rows, int cols, int rowBytes);

private:
    uint8_t* scratch_ = nullptr;
    int32_t scratchCapacity_ = 0;
};

// The converter from one mode to another, owned by the caller; null for a
// pair without a converter (YCC to anything but RGB and HSV, modes outside
// 0..10) or when memory runs out. Palettes are borrowed and must outlive it.
GQXModeChanger* CreateModeChanger(int srcMode, GQPalette* srcPalette, int dstMode, GQPalette* dstPalette,
                                  DitherKind ditherKind);

// The ditherer a conversion to Bilevel or Indexed uses for a dither kind.
GQDither* CreateDitherer(int dstMode, DitherKind ditherKind);
