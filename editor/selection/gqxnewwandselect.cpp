/*
 * Keeps the last point's colour as a seed and marks pixels near it with 1, others with 0; Prepare
 * must run before Classify, which reads its seed and Gray flag.
 */
#include "gqxnewwandselect.h"

#include "framework/text/gqlist.h"

#include <cstdlib>

int GQXNewWandSelect::Prepare(GQXImage* source, GQList* points)
{
    gray_ = BytesPerPixel(source) == 1;
    return ReadPixel(source, *static_cast<GQPoint*>(points->GetAt(points->Count() - 1)), seed_);
}

void GQXNewWandSelect::Classify(const uint8_t* pixels, uint8_t* cells, int width)
{
    const int t = tolerance_;
    if (gray_) {
        for (int x = 0; x < width; ++x)
            cells[x] = std::abs(pixels[x] - seed_[0]) <= t ? 1 : 0;
        return;
    }
    for (int x = 0; x < width; ++x, pixels += 3) {
        const int dr = std::abs(pixels[0] - seed_[0]);
        const int dg = std::abs(pixels[1] - seed_[1]);
        const int db = std::abs(pixels[2] - seed_[2]);
        // With tolerance 32, differences 31, 31, 2 pass (sum 64), but 31, 31, 3 fail.
        cells[x] = (dr < t && dg < t && db < t && dr + dg + db <= 2 * t) ? 1 : 0;
    }
}
