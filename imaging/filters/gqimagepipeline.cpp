/*
 * Runs a list of pipes as one, handing each stage's output to the next. Append and RemoveLast
 * maintain the owned array, and the summed margins from GetKernelSize tell Process how large its
 * scratch bands must be. Intermediate bands alternate between two halves of one buffer, while the
 * last stage writes straight to dst.
 */
#include "gqimagepipeline.h"

#include "pixelbuffer.h"

#include "platform/system/memory.h"

#include <cstring>

GQImagePipeline::~GQImagePipeline() { DeleteAll(); }

int16_t GQImagePipeline::GetKernelSize()
{
    int margins = 0;
    for (int i = 0; i < count_; ++i)
        margins += stages_[i]->GetKernelSize() / 2;
    return int16_t(2 * margins + 1);
}

int GQImagePipeline::Append(GQImagePipe* stage)
{
    // The old array is replaced only after the new one is filled, so a failed allocation leaves
    // the pipeline as it was.
    auto** grown = static_cast<GQImagePipe**>(platform::Allocate(sizeof(GQImagePipe*) * (count_ + 1)));
    if (!grown)
        return 3;
    if (count_)
        std::memcpy(grown, stages_, sizeof(GQImagePipe*) * count_);
    grown[count_] = stage;
    platform::Release(stages_);
    stages_ = grown;
    ++count_;
    return 0;
}

GQImagePipe* GQImagePipeline::RemoveLast()
{
    if (count_ == 0)
        return nullptr;
    GQImagePipe* last = stages_[--count_];
    if (count_ == 0) {
        platform::Release(stages_);
        stages_ = nullptr;
    } else {
        stages_[count_] = nullptr;
    }
    return last;
}

void GQImagePipeline::DeleteAll()
{
    while (GQImagePipe* stage = RemoveLast())
        delete stage;
}

int GQImagePipeline::Process(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                             int32_t srcStride, int bytesPerPixel)
{
    if (count_ == 0)
        return 0;
    auto run = [rgb = bytesPerPixel == 3](GQImagePipe* stage, uint8_t* d, const uint8_t* s, int w, int r, int32_t ds, int32_t ss) {
        return rgb ? stage->ProcessRGB(d, s, w, r, ds, ss) : stage->ProcessGray(d, s, w, r, ds, ss);
    };
    if (count_ == 1)
        return run(stages_[0], dst, src, width, rows, dstStride, srcStride);
    const int margin = GetKernelSize() / 2;
    // With kernels 3 and 5 the margins are 1 and 2: a 10 x 10 output starts from a 16 x 16 band,
    // which shrinks to 14 x 14 and then 10 x 10.
    int bandWidth = width + 2 * margin;
    int bandRows = rows + 2 * margin;
    // Bands only shrink, so a half the size of the source band, at its stride, holds every
    // intermediate result.
    const std::size_t half = std::size_t(bandRows) * srcStride;
    PixelBuffer buffer = AllocatePixels(2 * half);
    if (!buffer)
        return 3;
    uint8_t* halves[2] = {buffer.get(), buffer.get() + half};
    const uint8_t* input = src;
    int result = 0;
    for (int i = 0; i < count_ && result == 0; ++i) {
        const int h = stages_[i]->GetKernelSize() / 2;
        bandWidth -= 2 * h;
        bandRows -= 2 * h;
        const bool last = i == count_ - 1;
        // Stage i reads the half that stage i - 1 wrote, so the parity of i keeps input and output
        // apart.
        uint8_t* output = last ? dst : halves[i % 2];
        result = run(stages_[i], output, input, bandWidth, bandRows, last ? dstStride : srcStride, srcStride);
        input = output;
    }
    return result;
}
