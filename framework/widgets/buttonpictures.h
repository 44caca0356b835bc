#pragma once
// The pictures of buttons and cursors: bitmap resources drawn through a
// screen context, their magenta pixels see-through.
#include "imaging/image/gqxbitmapimage.h"

#include <QImage>

#include <memory>

namespace platform {
class BitmapTable;
}

// Bitmap resource id of table (null: the current table), or null (also for id 0).
std::unique_ptr<GQXBitmapImage> LoadBitmapResource(unsigned id, const platform::BitmapTable* table = nullptr);
// The picture with its magenta pixels transparent.
QImage TransparentPicture(GQXImage& image);
// Picture index of a tool bar's bitmap: the strip of pictures width pixels
// wide each, left to right. Null when the bitmap or the picture is missing.
QImage ToolBarPicture(unsigned bitmap, int index, int width = 16);
