/*
 * Paints rows onto the surface as they arrive, through a span that Begin opens at the rectangle's
 * corner; nothing is gathered, and a row that cannot be painted latches ImageNoMemory.
 */
#include "gqxscreendc.h"

#include "devicerows.h"

#include "imaging/image/pixeltables.h"

int GQXScreenDCImage::Begin(QPainter* dc, const GQRect& rect)
{
    Shape(rect, ModeBGR, ChannelsRGB);
    span_.Open(dc, rect.left, rect.top);
    return 0;
}

int GQXScreenDCImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    return span_.Paint(buffer, stride, *rect, ChannelCount(mask)) ? 0 : SetLastError(ImageNoMemory);
}

int GQXScreenDCImage::WriteDeviceRows(const uint8_t* rows, int32_t stride, const GQRect& rect)
{
    return span_.Paint(rows, stride, rect, 4) ? 0 : SetLastError(ImageNoMemory);
}
