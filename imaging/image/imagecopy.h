#pragma once
// The copies through which every picture travels from one image to another,
// tile by tile (at most 128 x 128 pixels held at a time) through ReadRect
// and WriteRect, with crop windows and mode-changed views put in between.
// Results: 0, 2 cancelled (or a bad argument from a view), 3 memory, 9 an
// error latched in an image. The first failure stops the copy.
#include "channelmask.h"

#include "framework/text/gqrect.h"

class GQXImage;
class GQXProgress;

// Copies srcRect of src into dstRect of dst (empty rectangles copy nothing).
int CopyImageRect(GQXImage* dst, const GQRect* dstRect, GQXImage* src, const GQRect* srcRect, ChannelMask channels,
                  int blend, GQXProgress* progress, int quality);
// Copies the whole of src into the whole of dst: scaled through a resized
// view of the given quality when the sizes differ (0 nearest neighbour, 1
// bilinear), the mask plane first (never blended), then the colours,
// converted to dst's mode through an ordered dither when the modes differ.
// blend: write through the selection.
int CopyImage(GQXImage* dst, GQXImage* src, ChannelMask channels, int blend, GQXProgress* progress, int quality);
// Tile-by-tile copy of equal-sized images; a cancelled progress stops it with 2.
int CopyPlanes(GQXImage* dst, ChannelMask dstChannels, GQXImage* src, ChannelMask srcChannels, int blend,
               GQXProgress* progress);
