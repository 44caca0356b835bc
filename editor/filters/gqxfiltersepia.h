#pragma once
// Sepia toning of the selected pixels, blended at soft selection edges. Its
// parameters (hue in degrees, saturation in percent; 20 and 15) travel in a
// 4-byte block: a run from the menu always uses the defaults, a run from the
// recent-filter list the block it stored.
#include "gqximagefilter.h"

class GQSepia;

class GQXFilterSepia : public GQXImageFilter {
public:
    static constexpr int16_t kDefaultHue = 20;
    static constexpr int16_t kDefaultSaturation = 15;

    GQXFilterSepia();
    // Restores the defaults; shows nothing.
    int ParametersDialog() override;
    // 1 when the filter has no pipe.
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;
    uint16_t ParamsSize() override { return 4; }
    int GetParams(void* buffer) override;
    int SetParams(const void* buffer) override;

    int16_t Hue() const { return hue_; }
    int16_t Saturation() const { return saturation_; }

private:
    GQSepia* sepia_ = nullptr; // a stage of the pipeline, which owns it
    int16_t hue_ = kDefaultHue;
    int16_t saturation_ = kDefaultSaturation;
};
