#pragma once
// Drawing an item's thumbnail into a box, shared by the grid and the table.
#include <QRect>

class GQXDisplayContext;
class GQXDocumentFile;

// True when item has a loaded image, asking the file for a stored thumbnail first.
bool HasThumbnail(GQXDocumentFile* item);
// box shrunk to width : height and centred in it.
QRect FitRect(const QRect& box, int width, int height);
// Draws item's thumbnail fitted into box; with enlarge, a thumbnail smaller
// than the box both ways is enlarged to the box and sharpened first (the
// thumbnail itself when that cannot be done). fitted receives where it went.
// False when there is no thumbnail or drawing failed.
bool DrawFittedThumbnail(GQXDocumentFile* item, const QRect& box, GQXDisplayContext& dc, bool enlarge,
                         QRect* fitted = nullptr);
