#pragma once
// Fills a rectangle with copies of a picture laid from multiples of its size
// (the dialog backgrounds' tiling), each copy clipped to the rectangle.
#include "gqrect.h"

class GQXDisplayContext;
class GQXImage;

void TileImageInRect(GQXDisplayContext& dc, GQXImage* image, const GQRect& rect);
