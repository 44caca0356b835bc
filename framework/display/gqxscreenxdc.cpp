#include "gqxscreenxdc.h"

#include "devicerows.h"
#include "memory.h"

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
        result = CopyComposed();
        GQXScreenDC::Flush();
    }
    if (result == 0)
        layer_.Flush();
    else
        layer_.Image().Discard();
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
