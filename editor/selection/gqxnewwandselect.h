#pragma once
// A wand that accepts colours near the seed's own colour: in RGB each
// channel closer than the tolerance and the three differences together at
// most twice it; in Gray at most the tolerance away. The red-eye builder
// grows from it.
#include "colourregionselect.h"

#include <cstdint>

class GQXNewWandSelect : public ColourRegionSelect {
public:
    static constexpr int16_t kDefaultTolerance = 32;

    ~GQXNewWandSelect() override = default;

    int16_t Tolerance() const { return tolerance_; }

protected:
    // Reads the seed colour from the last point.
    int Prepare(GQXImage* source, GQList* points) override;
    void Classify(const uint8_t* pixels, uint8_t* cells, int width) override;

    uint8_t seed_[3] = {};
    bool gray_ = false;

private:
    int16_t tolerance_ = kDefaultTolerance;
};
