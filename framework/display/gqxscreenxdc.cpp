#include "gqxscreenxdc.h"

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
    return layer_.SetViewRect(rect);
}

int GQXScreenXDC::DrawImage(const GQRect& dstRect, GQXImage* image, const GQRect& srcRect, GQXProgress* progress)
{
    return layer_.DrawImage(dstRect, image, srcRect, progress);
}

int GQXScreenXDC::Flush()
{
    int result = GQXScreenDC::SetViewRect(pending_);
    if (result == 0) {
        GQXImage* composed = layer_.GetDCImage();
        GQRect whole = composed->Bounds();
        result = GQXScreenDC::DrawImage(pending_, composed, whole, nullptr);
        GQXScreenDC::Flush();
    }
    layer_.Flush();
    return result;
}
