#pragma once
// The base of the smoothing pipes. The derived filter blurs a private copy
// of the band; then a threshold chooses, byte by byte, between the blurred
// and the unfiltered value by their difference, and the amount mixes the two
// (filtered * amount / 100 + unfiltered * (100 - amount) / 100, each term
// truncated). Both are prepared as tables when they are set.
#include "gqbandpipe.h"

class GQSmoothFilter : public GQBandPipe {
public:
    // Blur the band (which they may overwrite) into dst; srcStride is the band's.
    virtual void FilterRGB(uint8_t* dst, uint8_t* band, int width, int rows, int32_t dstStride,
                           int32_t srcStride) = 0;
    virtual void FilterGray(uint8_t* dst, uint8_t* band, int width, int rows, int32_t dstStride,
                            int32_t srcStride) = 0;

    // 0..100 (clamped).
    void SetAmount(int amount);
    // -192..192 (clamped). t >= 0 keeps differences below -t or from t on;
    // t < 0 keeps only those from t to -t - 1; 0 keeps all.
    void SetThreshold(int threshold);
    int16_t GetAmount() const { return amount_; }
    int16_t GetThreshold() const { return threshold_; }

protected:
    // Amount 100, threshold 0.
    GQSmoothFilter();

    int Process(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride, int32_t srcStride,
                int bytesPerPixel) override;

private:

    int16_t amount_ = 0;
    uint8_t keep_[256];
    uint8_t rest_[256];
    int16_t threshold_ = 0;
    int16_t differences_[512];
    const int16_t* difference_; // at d = 0: index -256..255
};
