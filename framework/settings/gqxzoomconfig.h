#pragma once
// The process-wide table of zoom steps of the picture editor: the one object
// constructed registers itself as the instance and its destructor clears it.
// The image application fills it at start-up; the editor reads it.
#include <cstdint>

struct GQXZoomStep {
    int16_t numerator;
    int16_t denominator;
};

class GQXZoomConfig {
public:
    static constexpr int kFlagCount = 4;

    GQXZoomConfig();
    ~GQXZoomConfig();
    GQXZoomConfig(const GQXZoomConfig&) = delete;
    GQXZoomConfig& operator=(const GQXZoomConfig&) = delete;

    static GQXZoomConfig* GetInstance();

    // Copies the steps: 0; 1 for no steps; 3 when memory runs out (the old steps stay).
    int SetSteps(const GQXZoomStep* steps, int count);
    int StepCount() const { return count_; }
    GQXZoomStep Step(int index) const { return steps_[index]; }

    // Four flags, 1, 1, 0, 1 at construction.
    uint32_t Flag(int index) const { return flags_[index]; }
    void SetFlag(int index, uint32_t value) { flags_[index] = value; }

private:
    uint32_t flags_[kFlagCount] = {1, 1, 0, 1};
    GQXZoomStep* steps_ = nullptr;
    int count_ = 0;
};
