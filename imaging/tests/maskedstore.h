/*
 * Keeps an image in plain memory, interleaved colour bytes in one vector and a mask byte per pixel
 * in another, so tests can look at both directly. Raw reads and writes copy bytes without weighing
 * them by the selection; the store only reports whether a selection is active and leaves blending
 * to its callers. Rectangles are not clipped, so they must lie inside the image.
 */
#pragma once
// A small RGB or Gray store with a mask plane and a selection switch,
// standing in for the tile-memory image in tests of selection-weighted writes.
#include "gqximage.h"
#include "pixeltables.h"

#include <cstring>
#include <vector>

namespace zvtest {

class MaskedStore final : public GQXImage {
public:
    MaskedStore(int width, int height, uint8_t fill = 0, ColourMode mode = ModeRGB)
        : n_(mode == ModeRGB ? 3 : 1)
    {
        mode_ = mode;
        width_ = int16_t(width);
        height_ = int16_t(height);
        channels_ = (n_ == 3 ? ChannelsRGB : ChannelsGray) | ChannelMaskPlane;
        rgb_.assign(std::size_t(width) * height * n_, fill);
        mask_.assign(std::size_t(width) * height, 0);
    }
    bool IsSelectionActive() override { return active_; }
    void SetSelectionActive(bool active) override { active_ = active; }

    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* r, ChannelMask mask, uint32_t) override
    {
        ++reads;
        for (int y = r->top; y < r->bottom; ++y, buffer += stride) {
            uint8_t* out = buffer;
            for (int x = r->left; x < r->right; ++x) {
                // Within a pixel the mask byte comes first, then the colour bytes; WriteRaw
                // unpacks in the same order. Any one colour bit brings all n_ channels, so the
                // buffer needs room for them.
                if (mask & ChannelMaskPlane)
                    *out++ = Mask(x, y);
                if (mask & ChannelsColour)
                    for (int c = 0; c < n_; ++c)
                        *out++ = Pixel(x, y)[c];
            }
        }
        return ImageOk;
    }
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* r, ChannelMask mask, uint32_t) override
    {
        ++writes;
        for (int y = r->top; y < r->bottom; ++y, buffer += stride) {
            const uint8_t* in = buffer;
            for (int x = r->left; x < r->right; ++x) {
                if (mask & ChannelMaskPlane)
                    Mask(x, y) = *in++;
                if (mask & ChannelsColour)
                    for (int c = 0; c < n_; ++c)
                        Pixel(x, y)[c] = *in++;
            }
        }
        return ImageOk;
    }

    // In an RGB store 2 pixels wide, pixel (1, 1) starts at (1 * 2 + 1) * 3 = 9.
    uint8_t* Pixel(int x, int y) { return &rgb_[(std::size_t(y) * width_ + x) * n_]; }
    uint8_t& Mask(int x, int y) { return mask_[std::size_t(y) * width_ + x]; }

    int reads = 0;
    int writes = 0;

private:
    int n_;
    std::vector<uint8_t> rgb_;
    std::vector<uint8_t> mask_;
    bool active_ = false;
};

} // namespace zvtest
