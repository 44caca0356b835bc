/*
 * Diffuses colour error with two rows of cells: cur holds the pixels being matched, next the error
 * for the row below. Init must succeed first; after End, or with a row wider than Init was told,
 * nothing is dithered.
 */
#include "gqdithercolordiffusion.h"

#include "pixeltables.h"

#include "platform/system/memory.h"

#include <cstring>

GQDitherColorDiffusion::~GQDitherColorDiffusion() { End(); }

int GQDitherColorDiffusion::Init(int width, const uint8_t* inverseMap, const GQColour* colours)
{
    End();
    inverseMap_ = inverseMap;
    colours_ = colours;
    const std::size_t bytes = std::size_t(2) * (width + 2) * 3;
    errors_ = static_cast<uint8_t*>(platform::Allocate(bytes));
    if (!errors_)
        return 0;
    // 128 stands for no error, so a byte can hold -128 to 127.
    std::memset(errors_, 128, bytes);
    width_ = width;
    return 1;
}

void GQDitherColorDiffusion::End()
{
    platform::Release(errors_);
    errors_ = nullptr;
    width_ = 0;
}

void GQDitherColorDiffusion::DitherColourRows(uint8_t* rows, int width, int32_t outRowBytes, int32_t stride, int,
                                              int rowCount)
{
    if (!errors_ || !colours_ || !inverseMap_ || width > width_)
        return;
    const uint8_t* clamp = ClampTable();
    // One spare cell on each side takes the error pushed past the row's ends.
    uint8_t* cur = errors_ + 3;
    uint8_t* next = errors_ + 3 * (width_ + 2) + 3;
    uint8_t* in = rows;
    uint8_t* out = rows;
    for (int r = 0; r < rowCount; ++r, in += stride, out += outRowBytes) {
        // The whole input row is taken in before any index overwrites it.
        for (int i = 0; i < 3 * width; ++i)
            cur[i] = clamp[in[i] + next[i] - 128];
        std::memset(next, 128, std::size_t(3) * width);
        // The result is not used, as rows always run left to right; the call still advances the
        // toggle shared with gray diffusion.
        ditherstate::FlipDirection();
        for (int x = 0; x < width; ++x) {
            uint8_t* c = cur + 3 * x;
            const uint8_t index = inverseMap_[InverseMapCell(c[0], c[1], c[2])];
            out[x] = index;
            const GQColour& p = colours_[index];
            // An error of 40 sends 17 right and 7, 12 and 2 below; the division drops the
            // remaining 2.
            const int e[3] = {c[0] - p.red, c[1] - p.green, c[2] - p.blue};
            for (int k = 0; k < 3; ++k) {
                c[3 + k] = clamp[c[3 + k] + e[k] * 7 / 16];
                next[3 * (x - 1) + k] = clamp[next[3 * (x - 1) + k] + e[k] * 3 / 16];
                next[3 * x + k] = clamp[next[3 * x + k] + e[k] * 5 / 16];
                next[3 * (x + 1) + k] = clamp[next[3 * (x + 1) + k] + e[k] / 16];
            }
        }
    }
}
