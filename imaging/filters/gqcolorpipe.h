#pragma once
// The base of per-pixel colour effects: kernel size 1, gray rows pass
// through unchanged, RGB rows are the effect's own.
#include "gqimagepipe.h"

class GQColorPipe : public GQImagePipe {
public:
    int16_t GetKernelSize() override { return 1; }
    int ProcessGray(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                    int32_t srcStride) override;

protected:
    const uint8_t* clamp_;
    GQColorPipe();
};
