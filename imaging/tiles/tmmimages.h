#pragma once
// Tiled images of the tile memory manager. An image takes a group of eight
// handles h..h+7 (h a multiple of 8 from 8 to 2048): h+0..h+3 name its
// interleaved 8-bit colour channels (or its packed 1-bit pixels), h+4..h+7 its
// bit planes 0x10, 0x20, 0x40 and 0x80 (the last one carries the selection mask).
// The row and rectangle operations work on the current handle (TmmSelectImage).
// Buffers are packed, row after row. Results are a handle, 0, or a TmmError.
#include <cstdint>

#include "tmmtiles.h"

// Format bits: 0x01..0x08 colour channels (bytes per pixel = their count),
// 0x10..0x80 bit planes.
int16_t TmmCreateImage(int16_t rows, int16_t columns, uint8_t fill, uint32_t extraBytes, uint8_t bits,
                       uint8_t format);
// A new image sharing every tile of the source until one of them writes it.
int16_t TmmDuplicateImage(int16_t handle);
// Returns the group's parent handle (0 when none), which becomes current.
int16_t TmmDeleteImage(int16_t handle);
int16_t TmmGetParent(int16_t handle);
int16_t TmmSetParent(int16_t handle, int16_t value);
int16_t TmmSetChild(int16_t handle, int16_t value);
int16_t TmmSelectImage(int16_t handle);

// One channel of the current handle, nrows rows of ncols pixels from (col, row).
// 1-bit images travel as bytes: 255 for a set bit, 0 for a clear one; writing
// sets a bit for a byte of 128 or more.
int16_t TmmGetRows(uint8_t* buffer, int row, int col, int nrows, int ncols);
int16_t TmmPutRows(const uint8_t* buffer, int row, int col, int nrows, int ncols);
// The same with successive pixels `step` bytes apart. On a 1-bit image they move
// its packed bytes unchanged, col and ncols counted in bytes.
int16_t TmmGetChannelRows(uint8_t* buffer, int row, int col, int nrows, int ncols, int step);
int16_t TmmPutChannelRows(const uint8_t* buffer, int row, int col, int nrows, int ncols, int step);
// Whole pixels; format is the image's colour format, or that plus 0x80 for
// pixels with the mask byte first.
int16_t TmmGetRect(uint8_t* buffer, int row, int col, int nrows, int ncols, uint8_t format);
int16_t TmmPutRect(const uint8_t* buffer, int row, int col, int nrows, int ncols, uint8_t format);
// While one that is on lives, reads lock the tiles they need without making
// them the newest in the LRU order: a sweep that reads each tile a few times
// in passing then leaves the tiles it has passed oldest, and a budget it
// overruns evicts those instead of the ones it has yet to read (which would
// be written out and read back). A tile read back from a spill file is still
// the newest. Writes are not affected.
class TmmReadsInPassing {
public:
    explicit TmmReadsInPassing(bool on);
    ~TmmReadsInPassing();
    TmmReadsInPassing(const TmmReadsInPassing&) = delete;
    TmmReadsInPassing& operator=(const TmmReadsInPassing&) = delete;

private:
    bool on_;
};

// Writes the pixel's bytes into every pixel of the rectangle (on a 1-bit image,
// its first byte: 128 or more sets the bits).
int16_t TmmFillRect(const uint8_t* pixel, int row, int col, int nrows, int ncols, uint8_t format);
