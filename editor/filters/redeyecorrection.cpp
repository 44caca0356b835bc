/*
 * Corrects a red eye near a given point. BuildRedEyeMask moves the point to the reddest pixel
 * nearby and selects from there, then ApplyRedEyePipe writes corrected pixels through that mask.
 * Pixels are read from the previous image and written to the current one, whose selection is only
 * borrowed for the mask.
 */
#include "redeyecorrection.h"

#include "gqxmaskselect.h"
#include "gqxredeyeselect.h"
#include "temporaryselection.h"

#include "framework/text/gqlist.h"
#include "imaging/filters/gqxredeye.h"
#include "imaging/image/gqximage.h"
#include "imaging/image/imagecopy.h"
#include "imaging/views/gqxfilteredimage.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kStrength = 60;

// Corrects the pixels under the current mask from previous, blended by the mask.
int ApplyRedEyePipe(GQXImage* current, GQXImage* previous)
{
    GQRect r;
    current->GetSelectionBounds(&r);
    // Declared before the view that is attached to it, so it is destroyed after the view.
    GQXRedEye pipe(kStrength);
    GQXFilteredImage view;
    if (int code = view.Attach(previous, &pipe))
        return code;
    const int code = CopyImageRect(current, &r, &view, &r, ChannelsRGB, 1, nullptr, 1);
    view.Release();
    return code;
}

} // namespace

int RedEyeSearchRadius(const GQXImage* image)
{
    const int longer = std::max(image->Width(), image->Height());
    // About one pixel per 320 of the longer side, rounded: 1600 gives 1760 / 320 = 5, while 400
    // gives 1 and is raised to 2.
    return std::clamp((longer + 160) / 320, 2, 10);
}

int BuildRedEyeMask(GQXImage* current, GQXImage* previous, GQPoint& point)
{
    const int n = RedEyeSearchRadius(current);
    // Right and bottom are exclusive, hence the + 1: a radius of 5 gives an 11 x 11 window centred
    // on the point.
    GQRect window{int16_t(point.x - n), int16_t(point.y - n), int16_t(point.x + n + 1), int16_t(point.y + n + 1)};
    GQRect limit = current->Bounds();
    if (current->IsSelectionActive())
        current->GetSelectionBounds(&limit);
    // When the window misses the limit, or holds no red-eye pixel, the point stays where it was
    // and still seeds the selection.
    if (window.Intersect(limit)) {
        const int w = window.Width(), h = window.Height();
        std::vector<uint8_t> pixels(std::size_t(w) * h * 3);
        if (int r = previous->ReadRect(pixels.data(), w * 3, &window, ChannelsRGB, 1))
            return r;
        // Starting at 0 rules out grays, since the weights total 261 of 256. Red 200, green 60,
        // blue 50 scores 200 - 102 = 98. Equal scores keep the first pixel in row order.
        int best = 0;
        const uint8_t* p = pixels.data();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, p += 3) {
                // Weighs green a little more than the red-eye test does.
                const int score = p[0] - ((77 * p[0] + 155 * p[1] + 29 * p[2]) >> 8);
                if (score > best && IsRedEyePixel(p[0], p[1], p[2])) {
                    best = score;
                    point = GQPoint{int16_t(window.left + x), int16_t(window.top + y)};
                }
            }
    }
    GQPoint seed = point;
    GQList list(1, 1);
    if (!list.Append(&seed))
        return 3;
    GQXRedeyeSelect select;
    return select.SelectAt(current, &list, kMergeIntersect, false, 1);
}

int CorrectRedEye(GQXImage* current, GQXImage* previous, GQPoint point)
{
    // Constructed before BuildRedEyeMask replaces the selection of current with the mask.
    TemporarySelection kept(current);
    if (int r = BuildRedEyeMask(current, previous, point))
        return r;
    if (int r = ApplyRedEyePipe(current, previous))
        return r;
    return kept.Restore(previous);
}
