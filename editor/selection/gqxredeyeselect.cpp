/*
 * Marks a pixel when its red exceeds its own brightness by enough for that brightness; Gray rows
 * go to the base class's seed test.
 */
#include "gqxredeyeselect.h"

bool IsRedEyePixel(uint8_t red, uint8_t green, uint8_t blue)
{
    const int y = (77 * red + 150 * green + 29 * blue) >> 8;
    const int d = red - y;
    // The redder the pixel, the brighter it may be.
    if (d < 20)
        return false;
    if (d < 30)
        return 2 * d >= y;
    // For d = 32 the limit is 80: y = 80 passes, 81 fails.
    if (d < 35)
        return (5 * d) / 2 >= y;
    if (d < 45)
        return (11 * d) / 5 >= y;
    return 2 * d >= y;
}

void GQXRedeyeSelect::Classify(const uint8_t* pixels, uint8_t* cells, int width)
{
    if (gray_) {
        GQXNewWandSelect::Classify(pixels, cells, width);
        return;
    }
    for (int x = 0; x < width; ++x, pixels += 3)
        cells[x] = IsRedEyePixel(pixels[0], pixels[1], pixels[2]) ? 1 : 0;
}
