// The row, rectangle and fill operations of tiled images: every one walks its
// rectangle in bands that end at tile rows and segments that end at tile
// columns, so that each tile is locked once per band.
#include <algorithm>
#include <cstring>

#include "tmmimages.h"
#include "tmmpixelcopy.h"
#include "tmmrecord.h"

namespace {

// Buffer bytes moved per colour and mask pass of a rectangle with mask.
constexpr int kMaskChunkBytes = 256 * 1024;

// How the request's buffer meets the tiles of one record.
struct Run {
    uint8_t* buffer;        // the rectangle's top-left pixel
    long rowBytes;          // from one buffer row to the next
    int pixelStep;          // from one buffer pixel to the next (0: one pixel for all)
    int bytes;              // bytes moved per pixel
    int tileChannel;        // byte offset of the first of them inside a tile pixel
    bool write;
    bool bitPixels;         // a 1-bit record addressed by pixel, a byte per pixel in the buffer
    int wholeTileFill = -1; // a 1-bit fill: a tile it covers whole becomes this constant
};

void FillPixels(uint8_t* dst, int step, int bytes, uint8_t value, int count)
{
    if (step == bytes) {
        std::memset(dst, value, std::size_t(bytes) * count);
        return;
    }
    for (int i = 0; i < count; ++i, dst += step)
        std::memset(dst, value, bytes);
}

// One band of one tile: `tile` is null for a constant tile of `fill` (reads only).
void MoveSegment(const Run& run, const TmmImageRecord& record, const uint8_t* constant, uint8_t* tile,
                 int tileY, int tileX, int rows, int count, uint8_t* buffer)
{
    int pixelBytes = record.PixelBytes();
    for (int r = 0; r < rows; ++r, buffer += run.rowBytes) {
        if (run.bitPixels) {
            // Packed bits, most significant first; a constant tile repeats its byte.
            uint8_t* row = tile ? tile + (tileY + r) * record.tileWidth : nullptr;
            uint8_t* p = buffer;
            for (int i = 0; i < count; ++i, p += run.pixelStep) {
                int x = tileX + i;
                uint8_t mask = uint8_t(0x80 >> (x & 7));
                if (run.write)
                    row[x >> 3] = *p >= 128 ? uint8_t(row[x >> 3] | mask) : uint8_t(row[x >> 3] & ~mask);
                else
                    *p = ((row ? row[x >> 3] : *constant) & mask) ? 255 : 0;
            }
            continue;
        }
        if (!tile) {
            FillPixels(buffer, run.pixelStep, run.bytes, *constant, count);
            continue;
        }
        uint8_t* t = tile + (long(tileY + r) * record.tileWidth + tileX) * pixelBytes + run.tileChannel;
        if (run.write)
            TmmMovePixels(t, pixelBytes, buffer, run.pixelStep, run.bytes, count);
        else
            TmmMovePixels(buffer, run.pixelStep, t, pixelBytes, run.bytes, count);
    }
}

int16_t ReadSegment(int handle, int index, const Run& run, int tileY, int tileX, int rows, int count,
                    uint8_t* buffer)
{
    TmmImageRecord* record = TmmRecord(handle);
    int16_t tile = record->Tiles()[index];
    if (TmmIsConstantTile(tile)) {
        uint8_t fill = TmmTileFill(tile);
        MoveSegment(run, *record, &fill, nullptr, tileY, tileX, rows, count, buffer);
        return 0;
    }
    if (int16_t r = TmmLockTile(tile, 0); r < 0)
        return r;
    if (!TmmRecord(handle))  // the low-memory handler deleted this very image
        return kTmmBadHandle;
    MoveSegment(run, *TmmRecord(handle), nullptr, reinterpret_cast<uint8_t*>(TmmSlotAddress(0)), tileY, tileX,
                rows, count, buffer);
    return 0;
}

int16_t WriteSegment(int handle, int index, const Run& run, int tileY, int tileX, int rows, int count,
                     int tileWidth, uint8_t* buffer)
{
    TmmImageRecord* record = TmmRecord(handle);
    int16_t tile = record->Tiles()[index];
    if (run.wholeTileFill >= 0 && tileY == 0 && tileX == 0 && rows == record->tileHeight && count == tileWidth) {
        TmmDropTileRef(tile);
        record->Tiles()[index] = TmmConstantTile(uint8_t(run.wholeTileFill));
        return 0;
    }
    if (TmmIsConstantTile(tile) || TmmShareCount(tile) != 1) {
        int16_t fresh = TmmNewTileForWrite(tile);
        if (fresh < 0)
            return fresh;
        record = TmmRecord(handle);
        if (!record) {  // the low-memory handler deleted this very image
            TmmDropTileRef(fresh);
            return kTmmBadHandle;
        }
        record->Tiles()[index] = tile = fresh;
    } else if (int16_t r = TmmLockTile(tile, 0); r < 0) {
        return r;
    }
    MoveSegment(run, *TmmRecord(handle), nullptr, reinterpret_cast<uint8_t*>(TmmSlotAddress(0)), tileY, tileX,
                rows, count, buffer);
    TmmMarkDirty(tile);
    return 0;
}

// Whether the rectangle lies in the record; columns count bytes for the packed
// rows of a 1-bit record moved byte-wide.
bool Inside(const TmmImageRecord& record, int row, int col, int nrows, int ncols, const Run& run)
{
    int units = record.bits == 1 && !run.bitPixels ? (record.columns + 7) / 8 : record.columns;
    return row >= 0 && col >= 0 && nrows >= 0 && ncols >= 0 && row + nrows <= record.rows && col + ncols <= units;
}

int16_t Walk(int handle, int row, int col, int nrows, int ncols, const Run& run)
{
    TmmImageRecord* record = TmmRecord(handle);
    if (!record)
        return kTmmBadHandle;
    if (!Inside(*record, row, col, nrows, ncols, run))
        return kTmmOutside;
    int tileWidth = record->bits == 1 && run.bitPixels ? record->tileWidth * 8 : record->tileWidth;
    int tileHeight = record->tileHeight;
    int across = record->tilesAcross;
    int16_t result = 0;
    for (int y = row; y < row + nrows && result == 0;) {
        int bandEnd = std::min((y / tileHeight + 1) * tileHeight, row + nrows);
        for (int x = col; x < col + ncols;) {
            int segmentEnd = std::min((x / tileWidth + 1) * tileWidth, col + ncols);
            int index = (y / tileHeight) * across + x / tileWidth;
            uint8_t* buffer = run.buffer + long(y - row) * run.rowBytes + long(x - col) * run.pixelStep;
            result = run.write ? WriteSegment(handle, index, run, y % tileHeight, x % tileWidth, bandEnd - y,
                                              segmentEnd - x, tileWidth, buffer)
                               : ReadSegment(handle, index, run, y % tileHeight, x % tileWidth, bandEnd - y,
                                             segmentEnd - x, buffer);
            if (result)
                break;
            x = segmentEnd;
        }
        y = bandEnd;
    }
    TmmUnlockSlots();
    return result;
}

int16_t MoveChannel(const uint8_t* buffer, int row, int col, int nrows, int ncols, int step, bool write,
                    bool packedBytes)
{
    int handle = Tmm().current;
    TmmImageRecord* record = TmmRecord(handle);
    if (!record)
        return kTmmBadHandle;
    int position = handle & 7;
    Run run{const_cast<uint8_t*>(buffer), long(ncols) * step, step, 1, position < 4 ? position : 0, write,
            record->bits == 1 && !packedBytes};
    return Walk(handle, row, col, nrows, ncols, run);
}

int16_t MoveRect(const uint8_t* buffer, int row, int col, int nrows, int ncols, uint8_t format, bool write)
{
    TmmManager& m = Tmm();
    int handle = m.current;
    TmmImageRecord* record = TmmRecord(handle);
    if (!record)
        return kTmmBadHandle;
    bool withMask = format != record->format && format == (record->format | 0x80);
    int plane = TmmGroupOf(handle) + 7;
    if ((format != record->format && !withMask) || (withMask && !TmmRecord(plane)))
        return kTmmBadHandle;
    int pixelBytes = record->PixelBytes();
    int step = withMask ? pixelBytes + 1 : pixelBytes;
    auto* bytes = const_cast<uint8_t*>(buffer);
    bool bits = record->bits == 1;
    Run whole{bytes, long(ncols) * step, step, pixelBytes, 0, write, bits};
    if (!withMask)
        return Walk(handle, row, col, nrows, ncols, whole);
    if (!Inside(*record, row, col, nrows, ncols, whole))  // before any chunk is moved
        return kTmmOutside;
    // Colour bytes first, then the mask plane's, a few rows at a time so that
    // the buffer's rows are still in the cache for the second pass.
    const int chunk = std::max(1, kMaskChunkBytes / (ncols * step + 1));
    int16_t r = 0;
    for (int top = row; top < row + nrows && r == 0; top += chunk) {
        int rows = std::min(chunk, row + nrows - top);
        uint8_t* at = bytes + long(top - row) * ncols * step;
        r = Walk(handle, top, col, rows, ncols, Run{at + 1, long(ncols) * step, step, pixelBytes, 0, write, bits});
        if (r == 0) {
            m.current = int16_t(plane);
            r = Walk(plane, top, col, rows, ncols, Run{at, long(ncols) * step, step, 1, 0, write, bits});
            m.current = int16_t(handle);
        }
    }
    return r;
}

} // namespace

int16_t TmmGetRows(uint8_t* buffer, int row, int col, int nrows, int ncols)
{
    return MoveChannel(buffer, row, col, nrows, ncols, 1, false, false);
}

int16_t TmmPutRows(const uint8_t* buffer, int row, int col, int nrows, int ncols)
{
    return MoveChannel(buffer, row, col, nrows, ncols, 1, true, false);
}

int16_t TmmGetChannelRows(uint8_t* buffer, int row, int col, int nrows, int ncols, int step)
{
    return MoveChannel(buffer, row, col, nrows, ncols, step, false, true);
}

int16_t TmmPutChannelRows(const uint8_t* buffer, int row, int col, int nrows, int ncols, int step)
{
    return MoveChannel(buffer, row, col, nrows, ncols, step, true, true);
}

int16_t TmmGetRect(uint8_t* buffer, int row, int col, int nrows, int ncols, uint8_t format)
{
    return MoveRect(buffer, row, col, nrows, ncols, format, false);
}

int16_t TmmPutRect(const uint8_t* buffer, int row, int col, int nrows, int ncols, uint8_t format)
{
    return MoveRect(buffer, row, col, nrows, ncols, format, true);
}

int16_t TmmFillRect(const uint8_t* pixel, int row, int col, int nrows, int ncols, uint8_t format)
{
    int handle = Tmm().current;
    TmmImageRecord* record = TmmRecord(handle);
    if (!record)
        return kTmmBadHandle;
    if (format != record->format)
        return kTmmBadHandle;
    if (record->bits == 1) {
        // A whole tile becomes a constant tile of all set or all clear bits.
        uint8_t value = pixel[0] >= 128 ? 0xFF : 0x00;
        return Walk(handle, row, col, nrows, ncols, Run{&value, 0, 0, 1, 0, true, true, value});
    }
    return Walk(handle, row, col, nrows, ncols,
                Run{const_cast<uint8_t*>(pixel), 0, 0, record->PixelBytes(), 0, true, false});
}
