/*
 * Draws a placed text where the repainted client area meets its rectangle, and clones the item
 * with an empty text of its own.
 */
#include "gqxtextdisplayitem.h"

#include "gqximageview.h"

#include <new>

GQXDisplayListItem* GQXTextDisplayItem::Clone() const { return new (std::nothrow) GQXTextDisplayItem(*this); }

void GQXTextDisplayItem::Draw(GQXImageView& view, QPainter* painter, const GQRect& clientRect) const
{
    GQRect picture;
    view.ClientRectToImage(clientRect, picture);
    if (picture.Intersect(Rect()))
        text_.DrawOnView(&view, painter, Rect(), clientRect);
}
