#pragma once
// Ditherers turn gray rows into black and white and RGB rows into palette
// indices. The drivers end and re-initialise one for every conversion call.
// The state the diffusion kernels share (scan direction toggle, position in
// the noise table) is process-wide: dithering runs on one thread at a time.
#include "gqpalette.h"

#include <cstdint>

class GQDither {
public:
    virtual ~GQDither() = default;
    // width: the longest row to come; inverseMap and colours: the target
    // palette's (none for gray ditherers). 1 ready, 0 failed.
    virtual int Init(int width, const uint8_t* inverseMap, const GQColour* colours);
    // Dithers rowCount rows in place, stride apart; y is the image row of the first.
    virtual void DitherRows(uint8_t* row, int width, int32_t stride, int y, int rowCount);
    virtual void End();
};

// The colour ditherers read RGB rows (stride apart) and write one index a
// pixel into rows outRowBytes apart, which may be the input rows themselves.
class GQDitherColour : public GQDither {
public:
    void DitherRows(uint8_t* row, int width, int32_t stride, int y, int rowCount) override;
    virtual void DitherColourRows(uint8_t* rows, int width, int32_t outRowBytes, int32_t stride, int y,
                                  int rowCount) = 0;
};

// Process-wide diffusion state.
namespace ditherstate {
// Returns whether the toggle was set, and inverts it (once per diffused row).
bool FlipDirection();
// The next 16-bit noise value from the fixed table.
uint16_t DrawRandom();
// Back to the program-start state (tests).
void Reset();
} // namespace ditherstate
