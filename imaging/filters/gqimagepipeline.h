#pragma once
// Several pipes run one after another as if they were one: the margins add
// up, and each stage's output band is the next stage's source. The pipeline
// owns its stages.
#include "gqbandpipe.h"

class GQImagePipeline : public GQBandPipe {
public:
    GQImagePipeline() = default;
    ~GQImagePipeline() override;

    // 1 when empty, else 2 * (sum of the stages' margins) + 1.
    int16_t GetKernelSize() override;

    virtual int16_t Count() const { return count_; }
    // index < Count().
    virtual GQImagePipe* GetAt(int16_t index) const { return stages_[index]; }
    // Takes the stage; 3 when memory runs out (the stage stays the caller's).
    virtual int Append(GQImagePipe* stage);
    // The last stage, no longer owned, or null when empty.
    virtual GQImagePipe* RemoveLast();
    virtual void DeleteAll();

protected:
    // Without stages nothing is written and the result is 0.
    int Process(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride, int32_t srcStride,
                int bytesPerPixel) override;

private:

    int16_t count_ = 0;
    GQImagePipe** stages_ = nullptr;
};
