#include "devicerows.h"

#include <QPainter>

QImage WrapDeviceRows(const uint8_t* rows, int32_t stride, int width, int height, int bytesPerPixel)
{
    return QImage(rows, width, height, stride, bytesPerPixel == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
}

bool DeviceSpan::Paint(const uint8_t* rows, int32_t stride, const GQRect& rect, int bytesPerPixel) const
{
    if (!target)
        return false;
    if (!rect.IsEmpty())
        target->drawImage(QPoint(originX + rect.left, originY + rect.top),
                          WrapDeviceRows(rows, stride, rect.Width(), rect.Height(), bytesPerPixel));
    return true;
}
