#pragma once
// Red-eye correction at a clicked point, shared by the red-eye tool and the
// red-eye tool filter. current is the picture being edited (a fresh undo
// copy), previous the picture before the edit; both are RGB and the same
// size. Results: 0, or the failing step's code (the edit is then to be
// dropped with its undo state).
#include "framework/text/gqrect.h"

class GQXImage;

// Half the side of the square searched for the reddest pupil pixel: 2 up to
// 799 pixels on the longer side, one more per 320 pixels, at most 10.
int RedEyeSearchRadius(const GQXImage* image);

// Finds the reddest red-eye pixel near point (moving point there, or
// leaving it when none has a positive score) and selects the connected
// red-eye pixels around it, softened and intersected with the selection.
int BuildRedEyeMask(GQXImage* current, GQXImage* previous, GQPoint& point);

// Builds the pupil's mask, corrects its pixels from previous through it, and
// puts the picture's own selection back.
int CorrectRedEye(GQXImage* current, GQXImage* previous, GQPoint point);
