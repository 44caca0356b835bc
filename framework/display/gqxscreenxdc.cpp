#include "gqxscreenxdc.h"

#include "devicerows.h"

#include "imaging/image/imagecopy.h"
#include "platform/system/memory.h"

#include <algorithm>

void GQXScreenXDC::Attach(QPainter* dc)
{
    layer_.Attach(dc);
    GQXScreenDC::Attach(dc);
}

void GQXScreenXDC::Detach()
{
    layer_.Detach();
    GQXScreenDC::Detach();
}

int GQXScreenXDC::SetViewRect(const GQRect& rect)
{
    pending_ = rect;
    waiting_.reset();
    composed_ = false;
    composeFailure_ = 0;
    return layer_.SetViewRect(rect);
}

int GQXScreenXDC::DrawImage(const GQRect& dstRect, GQXImage* image, const GQRect& srcRect, GQXProgress* progress)
{
    if (!composed_ && !waiting_ && !layer_.GetMaskMode()) {
        waiting_ = Waiting{dstRect, image, srcRect, progress};
        return 0;
    }
    ComposeWaiting();
    composed_ = true;
    return layer_.DrawImage(dstRect, image, srcRect, progress);
}

void GQXScreenXDC::SetMaskMode(bool on)
{
    if (on)
        ComposeWaiting();
    layer_.SetMaskMode(on);
}

GQXMemoryDC& GQXScreenXDC::Layer()
{
    ComposeWaiting();
    return layer_;
}

void GQXScreenXDC::ComposeWaiting()
{
    if (!waiting_)
        return;
    const Waiting w = *waiting_;
    waiting_.reset();
    composed_ = true;
    int result = layer_.DrawImage(w.dst, w.image, w.src, w.progress);
    if (composeFailure_ == 0)
        composeFailure_ = result;
}

int GQXScreenXDC::Flush()
{
    int result = GQXScreenDC::SetViewRect(pending_);
    if (result == 0) {
        result = waiting_ ? PaintAlone() : composeFailure_ != 0 ? composeFailure_ : CopyComposed();
        GQXScreenDC::Flush();
    }
    waiting_.reset();
    composed_ = false;
    composeFailure_ = 0;
    if (result == 0)
        layer_.Flush();
    else
        layer_.Image().Discard();
    return result;
}

// Fitted into the device's pixels, then painted once: nothing reaches the
// surface unless the whole picture was drawn.
int GQXScreenXDC::PaintAlone()
{
    const Waiting w = *waiting_;
    int result = frame_.Begin(GetDC(), pending_);
    GQRect dst, src;
    if (result == 0 && ClipToView(w.dst, w.src, &dst, &src))
        result = CopyImageRect(&frame_, &dst, w.image, &src, w.image->ChannelFlags() & ChannelsColour, 0, w.progress,
                               smooth_);
    if (result == 0)
        result = frame_.Paint();
    frame_.End();
    if (result != 0)
        frame_.Discard();
    return result;
}

// Whole rows of tiles read with their mask byte (one walk over the tiles) and
// turned into the screen's own pixels, which the painter copies unconverted:
// a tile at a time, with a colour swap and a conversion in the painter each,
// took several times as long.
int GQXScreenXDC::CopyComposed()
{
    GQXMemoryDCImage& composed = layer_.Image();
    const int width = composed.Width(), height = composed.Height();
    const int band = std::max<int>(1, std::min<int>(composed.GetTileHeight(), height));
    const int32_t stride = 4 * width;
    auto* rows = static_cast<uint8_t*>(platform::Allocate(std::size_t(std::max(stride, 4)) * band));
    if (!rows)
        return ImageNoMemory;
    int result = 0;
    for (int top = 0; top < height && result == 0; top += band) {
        GQRect r{0, int16_t(top), int16_t(width), int16_t(std::min(top + band, height))};
        result = composed.ReadRect(rows, stride, &r, ChannelsRGB | ChannelMaskPlane, 1);
        if (result == 0) {
            MaskFirstToDevicePixels(rows, std::size_t(width) * r.Height());
            result = ScreenImage().WriteDeviceRows(rows, stride, r);
        }
    }
    platform::Release(rows);
    return result;
}
