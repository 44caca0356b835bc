#pragma once
// Rubber bands: frames, rectangles, ellipses and lines drawn straight into a
// view's window surface while the user drags. Inverting modes undo
// themselves when the same shape is drawn again.
#include "gqrect.h"

#include <cstdint>

class GQXView;

// Feedback flags of rectangles, ellipses and lines.
enum FeedbackFlags : unsigned {
    kFeedbackInvert = 0x2,      // inverts what is there
    kFeedbackSolidFill = 0x100, // black inside
    kFeedbackHatchFill = 0x200, // black hatch on white inside, drawn as is
};

// A one-pixel frame. rasterMode 0 leaves the surface, 1 paints the brush, 2
// its inverse, other inverts the surface; brushKind 0 draws nothing, 1 solid,
// 8 the stripe pattern (advancing it), 2..7 hatches (colour: R, G, B or null
// for black). Mode 3 with a solid brush is an inverted rectangle outline.
void DrawFeedbackFrame(GQXView* window, const GQRect& rect, int rasterMode, int brushKind, const uint8_t* colour);
// Without kFeedbackInvert or kFeedbackHatchFill everything drawn is black; a
// pen width below 1 draws no outline.
void DrawFeedbackRectangle(GQXView* window, const GQRect& rect, unsigned flags, int penWidth);
void DrawFeedbackEllipse(GQXView* window, const GQRect& rect, unsigned flags, int penWidth);
void DrawFeedbackLine(GQXView* window, GQPoint start, GQPoint end, unsigned flags, int penWidth);
