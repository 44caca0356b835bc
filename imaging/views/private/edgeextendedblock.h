#pragma once
// Interpolating kernels read the right and lower neighbours of every
// sample, also at a picture's last column and row. They read from a block
// of the source whose part beyond the source's last column and row repeats
// that column and row, so the last samples blend with themselves.
#include "channelmask.h"

#include <cstdint>

class GQXImage;

// Reads the block (x, y, x + width, y + height) of source into block (rows
// of width * ChannelCount(mask) bytes): the part inside the source through
// its ReadRect, the rest as copies. x < source width and y < source height.
// Returns the read's result.
int ReadEdgeExtendedBlock(GQXImage* source, uint8_t* block, int x, int y, int width, int height, ChannelMask mask,
                          uint32_t flags);
