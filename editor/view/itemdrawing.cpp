/*
 * Connects display list items to the view's coordinates. The picture part goes from client to
 * picture to image coordinates and then to the display context. The feedback part finds or makes
 * the item's outline, which keeps its caches from one draw to the next, and passes it the position
 * to draw or erase at.
 */
#include "itemdrawing.h"

#include "gqxdisplaylistitem.h"
#include "gqximageview.h"
#include "gqxselectionoutline.h"

#include "framework/display/gqxdisplaycontext.h"
#include "imaging/image/gqximage.h"

#include <new>

void DrawImageItem(GQXImageView& view, GQXDisplayContext& dc, GQXImageDisplayItem& item, const GQRect& clientRect)
{
    GQXImage* image = item.Image();
    if (!image)
        return;
    GQRect picture;
    view.ClientRectToImage(clientRect, picture);
    // The item's extent is its position with its image's size.
    const GQRect& at = item.Rect();
    const GQRect extent{at.left, at.top, int16_t(at.left + image->Width()), int16_t(at.top + image->Height())};
    if (!picture.Intersect(extent))
        return;
    // Converted back from the clipped picture, since whole picture pixels are drawn: unscrolled at
    // 4:1, client 5 to 10 becomes picture 1 to 3 and then client 4 to 12.
    GQRect client;
    view.ImageRectToClient(picture, client);
    picture.Offset(-at.left, -at.top);
    dc.DrawImage(client, image, picture, nullptr);
}

GQXSelectionOutline* OutlineOf(GQXImageDisplayItem& item)
{
    // Feedback of another type fails the cast and counts as no outline.
    if (auto* outline = dynamic_cast<GQXSelectionOutline*>(item.Feedback()))
        return outline;
    auto* outline = new (std::nothrow) GQXSelectionOutline;
    // The item takes ownership; callers get a borrowed pointer.
    if (outline)
        item.SetFeedback(std::unique_ptr<ItemFeedback>(outline));
    return outline;
}

int DrawImageItemFeedback(GQXImageView& view, GQXImageDisplayItem& item, int dx, int dy, bool dragging)
{
    GQXImage* image = item.Image();
    if (!image || (!dragging && !image->IsSelectionActive()))
        return 0;
    GQXSelectionOutline* outline = OutlineOf(item);
    if (!outline)
        return 3;
    const GQPoint origin{int16_t(item.Rect().left + dx), int16_t(item.Rect().top + dy)};
    return outline->Draw(view, image, origin, dragging);
}

void EraseImageItemFeedback(GQXImageView& view, GQXImageDisplayItem& item)
{
    GQXImage* image = item.Image();
    auto* outline = dynamic_cast<GQXSelectionOutline*>(item.Feedback());
    if (image && outline && image->IsSelectionActive())
        outline->Erase(view, image, GQPoint{item.Rect().left, item.Rect().top});
}
