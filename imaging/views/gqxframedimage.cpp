/*
 * Shifts each request by the frame's top-left corner and hands it to the source, so no pixels are
 * copied or buffered here. Attach keeps its own copy of the frame.
 */
#include "gqxframedimage.h"

#include <algorithm>

GQXFramedImage::~GQXFramedImage() { Release(); }

int GQXFramedImage::Attach(GQXImage* source, const GQRect* frame)
{
    source_ = source;
    frame_ = *frame;
    CopyAttributes(source);
    width_ = static_cast<int16_t>(frame_.Width());
    height_ = static_cast<int16_t>(frame_.Height());
    return ImageOk;
}

void GQXFramedImage::Release()
{
    source_ = nullptr;
    frame_ = GQRect{};
}

int GQXFramedImage::ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    GQRect r = *rect;
    r.Offset(frame_.left, frame_.top);
    return source_->ReadRect(buffer, stride, &r, mask, flags);
}

int GQXFramedImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    GQRect r = *rect;
    r.Offset(frame_.left, frame_.top);
    // Trimming only the right and bottom keeps the buffer's first pixel and stride valid for the
    // smaller rectangle.
    r.right = std::min(r.right, frame_.right);
    r.bottom = std::min(r.bottom, frame_.bottom);
    return source_->WriteRect(buffer, stride, &r, mask, flags, 0);
}
