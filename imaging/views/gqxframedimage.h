#pragma once
// A crop window: a view of one rectangle (the frame) of its source, as large
// as the frame, whose pixel (0, 0) is the source pixel at the frame's
// top-left corner. Read it through ReadRect: it adds no clipping of its own,
// so reads beyond its edges see the source pixels beyond the frame. Writes
// are clipped to the window (and blended by the source's selection when asked).
#include "gqximage.h"

class GQXFramedImage : public GQXImage {
public:
    GQXFramedImage() = default;
    ~GQXFramedImage() override;

    virtual int Attach(GQXImage* source, const GQRect* frame);
    void Release() override;
    int ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    bool ReadsSingleRowsCheaply() override { return source_ && source_->ReadsSingleRowsCheaply(); }

    const GQRect& Frame() const { return frame_; }

private:
    GQRect frame_{};
};
