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

    // All sizes are (width, height) of the picture; zooms are num/den.
    // A magnification fits when the magnified picture keeps 16-bit coordinates;
    // a reduction always fits.
    static bool StepFits(int16_t width, int16_t height, int16_t num, int16_t den);
    // The first step, largest first, not above num/den that fits: 0 with it in
    // the outputs (index may be null), 1 with the outputs left at (num, den).
    int FindStep(int16_t width, int16_t height, int16_t num, int16_t den, int16_t& outNum, int16_t& outDen,
                 int* index) const;
    // 0 with step index, 1 for an index outside the table.
    int GetStep(int index, int16_t& num, int16_t& den) const;
    bool IsStepAllowed(int16_t width, int16_t height, int index) const;
    // The next zoom: 0 with it in the outputs, else 1. Tool mode doubles and
    // halves where its flag says so; menu mode moves one table step.
    int ZoomIn(int16_t width, int16_t height, int16_t num, int16_t den, int16_t& outNum, int16_t& outDen,
               bool toolMode) const;
    int ZoomOut(int16_t width, int16_t height, int16_t num, int16_t den, int16_t& outNum, int16_t& outDen,
                bool toolMode) const;
    // Whether ZoomIn (ZoomOut) succeeds with a zoom other than num/den.
    bool CanZoomIn(int16_t width, int16_t height, int16_t num, int16_t den, bool toolMode) const;
    bool CanZoomOut(int16_t width, int16_t height, int16_t num, int16_t den, bool toolMode) const;

    // Four flags, 1, 1, 0, 1 at construction: unused, tool-mode doubling,
    // menu-mode doubling, keep the centre when zooming.
    uint32_t Flag(int index) const { return flags_[index]; }
    void SetFlag(int index, uint32_t value) { flags_[index] = value; }

    static constexpr int kToolDoubling = 1;
    static constexpr int kMenuDoubling = 2;
    static constexpr int kKeepCentre = 3;

private:
    bool Doubles(bool toolMode) const { return flags_[toolMode ? kToolDoubling : kMenuDoubling] != 0; }

    uint32_t flags_[kFlagCount] = {1, 1, 0, 1};
    GQXZoomStep* steps_ = nullptr;
    int count_ = 0;
};
