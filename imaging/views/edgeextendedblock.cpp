/*
 * Reads a block that may reach past the source's right or bottom edge, then fills the outside part
 * by repeating the last column and row read.
 */
#include "edgeextendedblock.h"

#include "gqximage.h"
#include "pixeltables.h"

#include <algorithm>
#include <cstring>

int ReadEdgeExtendedBlock(GQXImage* source, uint8_t* block, int x, int y, int width, int height, ChannelMask mask,
                          uint32_t flags)
{
    const int n = ChannelCount(mask);
    const int32_t stride = n * width;
    const int right = std::min(x + width, int(source->Width()));
    const int bottom = std::min(y + height, int(source->Height()));
    const GQRect inside{int16_t(x), int16_t(y), int16_t(right), int16_t(bottom)};
    const int result = source->ReadRect(block, stride, &inside, mask, flags);
    if (result != ImageOk)
        return result;
    // At least one column and one row must lie inside, since the fill copies from them. With width
    // 8 and 5 columns inside, columns 5 to 7 each copy their left neighbour, so all repeat column
    // 4.
    const int columns = right - x;
    const int rows = bottom - y;
    for (int row = 0; row < rows; ++row) {
        uint8_t* p = block + row * stride;
        for (int column = columns; column < width; ++column)
            std::memcpy(p + column * n, p + (column - 1) * n, size_t(n));
    }
    // Runs after the columns, so the copied row already has its right end filled.
    for (int row = rows; row < height; ++row)
        std::memcpy(block + row * stride, block + (rows - 1) * stride, size_t(stride));
    return ImageOk;
}
