#pragma once
// How the editor's view draws an image item of the display list: its picture
// and, while its image has an active selection, the selection outline (the
// item's feedback, made at the first draw).
#include "framework/text/gqrect.h"

class GQXDisplayContext;
class GQXImageDisplayItem;
class GQXImageView;
class GQXSelectionOutline;

// The part of the item's image under clientRect.
void DrawImageItem(GQXImageView& view, GQXDisplayContext& dc, GQXImageDisplayItem& item, const GQRect& clientRect);
// The selection outline at the item's position moved by (dx, dy); dragging
// draws it inverted. 0, or 3 when memory runs out.
int DrawImageItemFeedback(GQXImageView& view, GQXImageDisplayItem& item, int dx, int dy, bool dragging);
// Repaints the picture under the outline drawn at the item's position.
void EraseImageItemFeedback(GQXImageView& view, GQXImageDisplayItem& item);
// The item's outline, made when it has none; null when memory runs out.
GQXSelectionOutline* OutlineOf(GQXImageDisplayItem& item);
