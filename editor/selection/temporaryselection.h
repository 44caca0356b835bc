#pragma once
// An edit through a selection built for it alone (the fill's region, the
// red eye's pupil): the picture's own selection flags are kept while the
// edit builds its mask, and put back with the mask plane afterwards.
#include "framework/text/gqrect.h"

#include <cstdint>

class GQXImage;

class TemporarySelection {
public:
    // Keeps image's selection bounds, active flag, tag and bounds-set flag.
    explicit TemporarySelection(GQXImage* image);
    // The mask plane copied back from previous (the picture before the
    // edit) and the kept flags restored: 0, or the copy's code.
    int Restore(GQXImage* previous);

private:
    GQXImage* image_;
    GQRect bounds_{};
    bool active_;
    uint32_t tag_;
    bool boundsSet_;
};
