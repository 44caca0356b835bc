/*
 * Loads bitmap resources and turns them into Qt images by painting them through a screen context
 * and then clearing the pixels that came out exactly magenta. The tool bar function chains the
 * other two and cuts one cell from the converted strip.
 */
#include "buttonpictures.h"

#include "gqxscreendc.h"

#include <QPainter>

namespace {
const QRgb kTransparent = qRgb(255, 0, 255);
} // namespace

std::unique_ptr<GQXBitmapImage> LoadBitmapResource(unsigned id, const platform::BitmapTable* table)
{
    if (id == 0)
        return nullptr;
    auto image = std::make_unique<GQXBitmapImage>();
    if (image->LoadResource(table, id) != 0)
        return nullptr;
    return image;
}

QImage TransparentPicture(GQXImage& image)
{
    QImage drawn(image.Width(), image.Height(), QImage::Format_RGB32);
    {
        QPainter painter(&drawn);
        GQXScreenDC dc;
        dc.Attach(&painter);
        dc.DrawImageAt(image.Bounds(), &image, nullptr);
        dc.Detach();
    }
    QImage out = drawn.convertToFormat(QImage::Format_ARGB32);
    // Only the colour bits are compared, because the conversion from RGB32 gives each pixel an
    // alpha of 255.
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (kTransparent & 0xFFFFFF))
                line[x] = 0;
    }
    return out;
}

QImage ToolBarPicture(unsigned bitmap, int index, int width)
{
    std::unique_ptr<GQXBitmapImage> strip = LoadBitmapResource(bitmap);
    // With 16-pixel cells, index 2 needs a strip at least (2 + 1) * 16 = 48 pixels wide.
    if (!strip || index < 0 || width <= 0 || (index + 1) * width > strip->Width())
        return QImage();
    return TransparentPicture(*strip).copy(index * width, 0, width, strip->Height());
}
