#pragma once
// A view of its source run through an image pipe: every read filters
// exactly the asked rectangle from a band of source pixels widened by the
// pipe's margin, the band's outside being the view's background byte (so
// edges are filtered against white by default). Writes reach the source
// unfiltered. Reads of the mask plane are not filtered.
//
// The source must be a store or a view that computes its own raw reads
// (mode-changed, resized, rotated, composite, down-sampled): the band is read
// through the source's ReadRaw. The pipe is not owned and must outlive reads.
#include "colourchain.h"
#include "gqximage.h"

class GQImagePipe;

class GQXFilteredImage : public GQXImage {
public:
    GQXFilteredImage() = default;
    ~GQXFilteredImage() override;

    virtual int Attach(GQXImage* source, GQImagePipe* pipe);
    void Release() override;
    // 3 for pixels of other than one or three bytes, or when the pipe fails.
    int ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // Writes the pixel count times.
    void FillPixelRun(uint8_t* buffer, int16_t count, ChannelMask mask, const uint8_t* pixel) override;
    // Copies count bytes.
    void FillByteRun(uint8_t* buffer, int32_t count, ChannelMask mask, const uint8_t* bytes) override;

    GQImagePipe* Pipe() const { return pipe_; }

private:
    GQImagePipe* pipe_ = nullptr;
    ColourChain chain_;
};
