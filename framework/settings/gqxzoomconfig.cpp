/*
 * Keeps a private copy of the zoom table and picks steps from it for a picture size and a current
 * zoom. FindStep does the central work: it takes the first entry that is not above the requested
 * zoom and fits, so the table must run from largest to smallest. ZoomIn and ZoomOut choose a
 * candidate by doubling or by a neighbouring index, and the CanZoom methods run them and compare
 * the result.
 */
#include "gqxzoomconfig.h"

#include "platform/system/memory.h"

#include <algorithm>

namespace {
GQXZoomConfig* instance = nullptr;
}

GQXZoomConfig::GQXZoomConfig() { instance = this; }

GQXZoomConfig::~GQXZoomConfig()
{
    platform::Release(steps_);
    // A later object may have replaced this one as the instance; its registration must survive.
    if (instance == this)
        instance = nullptr;
}

GQXZoomConfig* GQXZoomConfig::GetInstance() { return instance; }

int GQXZoomConfig::SetSteps(const GQXZoomStep* steps, int count)
{
    if (!steps || count < 1)
        return 1;
    auto* copy = static_cast<GQXZoomStep*>(platform::Allocate(sizeof(GQXZoomStep) * std::size_t(count)));
    if (!copy)
        return 3;
    // The new block is filled before the old one is released, so steps may even point into the
    // current table.
    std::copy(steps, steps + count, copy);
    platform::Release(steps_);
    steps_ = copy;
    count_ = count;
    return 0;
}

bool GQXZoomConfig::StepFits(int16_t width, int16_t height, int16_t num, int16_t den)
{
    if (num <= den)
        return true;
    // The product is tested before any division: a width of 12000 at 3/2 gives 36000 and is
    // refused. The 32-bit arithmetic keeps the product itself from overflowing.
    return int32_t(width) * num <= 32767 && int32_t(height) * num <= 32767;
}

int GQXZoomConfig::FindStep(int16_t width, int16_t height, int16_t num, int16_t den, int16_t& outNum,
                            int16_t& outDen, int* index) const
{
    outNum = num;
    outDen = den;
    if (!steps_ || den == 0)
        return 1;
    const double asked = double(num) / den;
    for (int i = 0; i < count_; ++i) {
        const GQXZoomStep step = steps_[i];
        // The zero test comes first to guard the division. With steps 2/1, 1/1 and 1/2, a request
        // for 3/2 skips 2/1 and returns 1/1 at index 1.
        if (step.denominator == 0 || double(step.numerator) / step.denominator > asked ||
            !StepFits(width, height, step.numerator, step.denominator))
            continue;
        outNum = step.numerator;
        outDen = step.denominator;
        if (index)
            *index = i;
        return 0;
    }
    return 1;
}

int GQXZoomConfig::GetStep(int index, int16_t& num, int16_t& den) const
{
    if (index < 0 || index >= count_)
        return 1;
    num = steps_[index].numerator;
    den = steps_[index].denominator;
    return 0;
}

bool GQXZoomConfig::IsStepAllowed(int16_t width, int16_t height, int index) const
{
    int16_t num = 0;
    int16_t den = 0;
    return GetStep(index, num, den) == 0 && StepFits(width, height, num, den);
}

int GQXZoomConfig::ZoomIn(int16_t width, int16_t height, int16_t num, int16_t den, int16_t& outNum,
                          int16_t& outDen, bool toolMode) const
{
    int16_t candidateNum = num;
    int16_t candidateDen = den;
    if (Doubles(toolMode)) {
        // Doubling is done in 32 bits and capped, since 20000 * 2 would not fit the 16-bit
        // numerator.
        candidateNum = int16_t(std::min(int32_t(num) * 2, int32_t(32767)));
    } else {
        int16_t foundNum = 0;
        int16_t foundDen = 0;
        int i = -1;
        if (FindStep(width, height, num, den, foundNum, foundDen, &i) == 0 && i > 0)
            GetStep(i - 1, candidateNum, candidateDen);
    }
    // The candidate is matched against the table again, so a doubled 6/1 becomes 4/1 if that is
    // the largest step, and a step too large for the picture gives way to a smaller one.
    return FindStep(width, height, candidateNum, candidateDen, outNum, outDen, nullptr);
}

int GQXZoomConfig::ZoomOut(int16_t width, int16_t height, int16_t num, int16_t den, int16_t& outNum,
                           int16_t& outDen, bool toolMode) const
{
    if (Doubles(toolMode) &&
        FindStep(width, height, num, int16_t(std::min(int32_t(den) * 2, int32_t(32767))), outNum, outDen,
                 nullptr) == 0)
        return 0;
    // A failed doubling search leaves the doubled denominator in outDen, so both outputs are reset
    // before the table step is tried.
    outNum = num;
    outDen = den;
    int16_t foundNum = 0;
    int16_t foundDen = 0;
    int i = -1;
    if (FindStep(width, height, num, den, foundNum, foundDen, &i) != 0)
        return 1;
    // At the last step GetStep fails and leaves the outputs at num/den; the result is still 0.
    GetStep(i + 1, outNum, outDen);
    return 0;
}

bool GQXZoomConfig::CanZoomIn(int16_t width, int16_t height, int16_t num, int16_t den, bool toolMode) const
{
    int16_t n = 0;
    int16_t d = 0;
    // Success alone is not enough, because ZoomIn also returns 0 when it stays at the current
    // zoom.
    return ZoomIn(width, height, num, den, n, d, toolMode) == 0 && (n != num || d != den);
}

bool GQXZoomConfig::CanZoomOut(int16_t width, int16_t height, int16_t num, int16_t den, bool toolMode) const
{
    int16_t n = 0;
    int16_t d = 0;
    return ZoomOut(width, height, num, den, n, d, toolMode) == 0 && (n != num || d != den);
}
