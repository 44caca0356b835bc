// The row, rectangle and fill operations of tiled images: every one walks its
// rectangle in bands that end at tile rows and segments that end at tile
// columns, so that each tile is locked once per band.
#include <algorithm>
#include <cstring>

#include "tmmimages.h"
#include "tmmpixelcopy.h"
#include "tmmrecord.h"

namespace {

// A tile row is at most this long (128 pixels of four bytes, 256 of one).
constexpr int kMaxTileRowBytes = 512;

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

// One record of a walk. A rectangle with mask walks two, the colour record and
// the mask plane, and holds a tile of each at once (in lock slots 0 and 1), so
// that every buffer byte is moved in one pass.
struct Part {
    int handle;
    Run run;
};

// A piece of the walk's rectangle that lies inside one tile of every part.
struct Segment {
    int y, x;       // in the image
    int rows, count;
    long offset;    // of its first pixel in the buffer, from the rectangle's
};

// Where one part's tile of a segment is: the record, and the locked tile's bytes
// (null for a constant tile of `fill`).
struct Held {
    const TmmImageRecord* record = nullptr;
    int16_t tile = 0;
    uint8_t* bytes = nullptr;
    uint8_t fill = 0;
};

// The width of a record's tiles in the units of a run: pixels, or bytes of
// packed 1-bit rows moved byte-wide.
int TileWidth(const TmmImageRecord& record, const Run& run)
{
    return record.bits == 1 && run.bitPixels ? record.tileWidth * 8 : record.tileWidth;
}

int TileIndex(const TmmImageRecord& record, const Run& run, const Segment& s)
{
    return (s.y / record.tileHeight) * record.tilesAcross + s.x / TileWidth(record, run);
}

void FillPixels(uint8_t* dst, int step, int bytes, uint8_t value, int count)
{
    if (step == bytes) {
        std::memset(dst, value, std::size_t(bytes) * count);
        return;
    }
    for (int i = 0; i < count; ++i, dst += step)
        std::memset(dst, value, bytes);
}

// One part's bytes of a segment.
void MovePart(const Run& run, const Held& held, const Segment& s)
{
    const TmmImageRecord& record = *held.record;
    const int tileY = s.y % record.tileHeight;
    const int tileX = s.x % TileWidth(record, run);
    const int pixelBytes = record.PixelBytes();
    uint8_t* buffer = run.buffer + s.offset;
    for (int r = 0; r < s.rows; ++r, buffer += run.rowBytes) {
        if (run.bitPixels) {
            // Packed bits, most significant first; a constant tile repeats its byte.
            uint8_t* row = held.bytes ? held.bytes + (tileY + r) * record.tileWidth : nullptr;
            uint8_t* p = buffer;
            for (int i = 0; i < s.count; ++i, p += run.pixelStep) {
                int x = tileX + i;
                uint8_t mask = uint8_t(0x80 >> (x & 7));
                if (run.write)
                    row[x >> 3] = *p >= 128 ? uint8_t(row[x >> 3] | mask) : uint8_t(row[x >> 3] & ~mask);
                else
                    *p = ((row ? row[x >> 3] : held.fill) & mask) ? 255 : 0;
            }
            continue;
        }
        if (!held.bytes) {
            FillPixels(buffer, run.pixelStep, run.bytes, held.fill, s.count);
            continue;
        }
        uint8_t* t = held.bytes + (long(tileY + r) * record.tileWidth + tileX) * pixelBytes + run.tileChannel;
        if (run.write)
            TmmMovePixels(t, pixelBytes, buffer, run.pixelStep, run.bytes, s.count);
        else
            TmmMovePixels(buffer, run.pixelStep, t, pixelBytes, run.bytes, s.count);
    }
}

// Where a part's rows of a segment start inside its tile, and the distance
// between them; a constant tile reads as one row of its fill.
struct TileRows {
    uint8_t* first;
    long step;
};

TileRows RowsOf(const Held& held, const Run& run, const Segment& s, uint8_t* constantRow)
{
    const TmmImageRecord& record = *held.record;
    if (!held.bytes) {
        std::memset(constantRow, held.fill, std::size_t(s.count) * record.PixelBytes());
        return {constantRow, 0};
    }
    long rowBytes = long(record.tileWidth) * record.PixelBytes();
    return {held.bytes + (s.y % record.tileHeight) * rowBytes + (s.x % TileWidth(record, run)) * record.PixelBytes(),
            rowBytes};
}

// Pixels with their mask byte first, between the buffer and a colour tile and a
// mask tile, in one pass.
void MoveMaskedPixels(const Part parts[2], const Held held[2], const Segment& s)
{
    const Run& run = parts[1].run;  // the mask plane's run starts at each pixel's first byte
    uint8_t constantRows[2][kMaxTileRowBytes];
    TileRows colour = RowsOf(held[0], parts[0].run, s, constantRows[0]);
    TileRows mask = RowsOf(held[1], run, s, constantRows[1]);
    const int colourBytes = held[0].record->PixelBytes();
    uint8_t* buffer = run.buffer + s.offset;
    for (int r = 0; r < s.rows; ++r, buffer += run.rowBytes, colour.first += colour.step, mask.first += mask.step) {
        if (run.write)
            TmmSplitMaskedPixels(colour.first, mask.first, buffer, colourBytes, s.count);
        else
            TmmJoinMaskedPixels(buffer, colour.first, mask.first, colourBytes, s.count);
    }
}

void MoveSegment(const Part parts[], int partCount, const Held held[], const Segment& s)
{
    if (partCount == 2 && !parts[0].run.bitPixels)
        return MoveMaskedPixels(parts, held, s);
    for (int k = 0; k < partCount; ++k)  // colour bytes first, then the mask bytes
        MovePart(parts[k].run, held[k], s);
}

// Whether every part's image still exists: the low-memory handler, called while
// tiles are made resident, may delete images.
bool PartsExist(const Part parts[], int partCount)
{
    for (int k = 0; k < partCount; ++k)
        if (!TmmRecord(parts[k].handle))
            return false;
    return true;
}

// Looks the parts' tiles up again after the last call that may have run the
// handler, since records move when images are deleted.
void Hold(const Part parts[], int partCount, const Segment& s, Held held[])
{
    for (int k = 0; k < partCount; ++k) {
        TmmImageRecord* record = TmmRecord(parts[k].handle);
        int16_t tile = record->Tiles()[TileIndex(*record, parts[k].run, s)];
        held[k] = TmmIsConstantTile(tile)
                      ? Held{record, tile, nullptr, TmmTileFill(tile)}
                      : Held{record, tile, reinterpret_cast<uint8_t*>(TmmSlotAddress(k)), 0};
    }
}

int16_t ReadSegment(const Part parts[], int partCount, const Segment& s)
{
    for (int k = 0; k < partCount; ++k) {
        TmmImageRecord* record = TmmRecord(parts[k].handle);
        if (!record)
            return kTmmBadHandle;
        int16_t tile = record->Tiles()[TileIndex(*record, parts[k].run, s)];
        if (TmmIsConstantTile(tile))
            continue;
        if (int16_t r = TmmLockTile(tile, k, Tmm().readsInPassing == 0); r < 0)
            return r;
    }
    if (!PartsExist(parts, partCount))  // the low-memory handler deleted this very image
        return kTmmBadHandle;
    Held held[2];
    Hold(parts, partCount, s, held);
    MoveSegment(parts, partCount, held, s);
    return 0;
}

// The image's width in the units of a run: pixels, or bytes of packed 1-bit rows moved byte-wide.
int ColumnUnits(const TmmImageRecord& record, const Run& run)
{
    return record.bits == 1 && !run.bitPixels ? (record.columns + 7) / 8 : record.columns;
}

// Whether the segment is all of its tile that lies in the image: the rest of a
// tile at the right or lower edge is never read.
bool CoversTile(const TmmImageRecord& record, const Run& run, const Segment& s)
{
    const int width = TileWidth(record, run);
    return s.y % record.tileHeight == 0 && s.x % width == 0 &&
           s.rows == std::min<int>(record.tileHeight, record.rows - s.y) &&
           s.count == std::min(width, ColumnUnits(record, run) - s.x);
}

// Whether the segment reaches the last row and column of its tile that lie in the image.
bool EndsTile(const TmmImageRecord& record, const Run& run, const Segment& s)
{
    const int width = TileWidth(record, run);
    const int tileTop = s.y - s.y % record.tileHeight, tileLeft = s.x - s.x % width;
    return s.y + s.rows == std::min<int>(tileTop + record.tileHeight, record.rows) &&
           s.x + s.count == std::min(tileLeft + width, ColumnUnits(record, run));
}

// A written tile whose bytes in the image are all one value becomes a constant
// tile and gives its memory back: the white corners of a turned picture, the
// inside of a mask. Checked once per tile, when a write reaches its last
// corner (rasters and band writes end there); the first differing byte ends it.
void MakeConstantIfUniform(int handle, const Run& run, const Held& held, const Segment& s)
{
    const TmmImageRecord& record = *held.record;
    if (record.bits != 8 || run.bitPixels || !held.bytes)
        return;
    const int tileTop = s.y - s.y % record.tileHeight, tileLeft = s.x - s.x % record.tileWidth;
    const int rows = std::min<int>(record.tileHeight, record.rows - tileTop);
    const long rowBytes = long(record.tileWidth) * record.PixelBytes();
    const long used = long(std::min<int>(record.tileWidth, record.columns - tileLeft)) * record.PixelBytes();
    const uint8_t value = held.bytes[0];
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = held.bytes + r * rowBytes;
        if (row[0] != value || std::memcmp(row, row + 1, std::size_t(used - 1)) != 0)
            return;
    }
    TmmImageRecord* live = TmmRecord(handle);
    int16_t& tile = live->Tiles()[TileIndex(*live, run, s)];
    const int16_t written = tile;
    tile = TmmConstantTile(value);
    TmmDropTileRef(written);
}

// Makes the tile at `index` of the record private to it (copy on write) and
// resident, locked in slot 0; a tile the write covers whole is not copied
// first. The tile number or an error.
int16_t PrivateTile(int handle, int index, bool covered)
{
    TmmImageRecord* record = TmmRecord(handle);
    if (!record)
        return kTmmBadHandle;
    int16_t tile = record->Tiles()[index];
    if (TmmIsConstantTile(tile) || TmmShareCount(tile) != 1) {
        int16_t fresh = TmmNewTileForWrite(tile, !covered);
        if (fresh < 0)
            return fresh;
        record = TmmRecord(handle);
        if (!record) {  // the low-memory handler deleted this very image
            TmmDropTileRef(fresh);
            return kTmmBadHandle;
        }
        record->Tiles()[index] = fresh;
        return fresh;
    }
    if (int16_t r = TmmLockTile(tile, 0); r < 0)
        return r;
    return TmmRecord(handle) ? tile : int16_t(kTmmBadHandle);
}

int16_t WriteSegment(const Part parts[], int partCount, const Segment& s)
{
    const Run& run = parts[0].run;
    TmmImageRecord* record = TmmRecord(parts[0].handle);
    if (!record)
        return kTmmBadHandle;
    if (run.wholeTileFill >= 0 && CoversTile(*record, run, s)) {
        int16_t& tile = record->Tiles()[TileIndex(*record, run, s)];
        TmmDropTileRef(tile);
        tile = TmmConstantTile(uint8_t(run.wholeTileFill));
        return 0;
    }
    // The colour tile last, so that it ends in slot 0; the mask tile then goes to slot 1.
    int16_t tiles[2];
    for (int k = partCount - 1; k >= 0; --k) {
        record = TmmRecord(parts[k].handle);
        if (!record)
            return kTmmBadHandle;
        const Run& part = parts[k].run;
        // Packed bits are written one by one into the bytes a tile has.
        const bool covered = !part.bitPixels && record->bits == 8 && CoversTile(*record, part, s);
        tiles[k] = PrivateTile(parts[k].handle, TileIndex(*record, part, s), covered);
        if (tiles[k] < 0)
            return tiles[k];
    }
    for (int k = 1; k < partCount; ++k) {
        if (!PartsExist(parts, partCount))
            return kTmmBadHandle;
        if (int16_t r = TmmLockTile(tiles[k], k); r < 0)
            return r;
    }
    if (!PartsExist(parts, partCount))
        return kTmmBadHandle;
    Held held[2];
    Hold(parts, partCount, s, held);
    MoveSegment(parts, partCount, held, s);
    for (int k = 0; k < partCount; ++k) {
        TmmMarkDirty(tiles[k]);
        if (EndsTile(*held[k].record, parts[k].run, s))
            MakeConstantIfUniform(parts[k].handle, parts[k].run, held[k], s);
    }
    return 0;
}

// Whether the rectangle lies in the record; columns count bytes for the packed
// rows of a 1-bit record moved byte-wide.
bool Inside(const TmmImageRecord& record, int row, int col, int nrows, int ncols, const Run& run)
{
    int units = ColumnUnits(record, run);
    return row >= 0 && col >= 0 && nrows >= 0 && ncols >= 0 && row + nrows <= record.rows && col + ncols <= units;
}

// Moves the rectangle in bands that end at a tile row of every part and
// segments that end at a tile column of every part.
int16_t Walk(const Part parts[], int partCount, int row, int col, int nrows, int ncols)
{
    int tileHeight[2], tileWidth[2];
    for (int k = 0; k < partCount; ++k) {
        const TmmImageRecord* record = TmmRecord(parts[k].handle);
        if (!record)
            return kTmmBadHandle;
        tileHeight[k] = record->tileHeight;
        tileWidth[k] = TileWidth(*record, parts[k].run);
    }
    if (!Inside(*TmmRecord(parts[0].handle), row, col, nrows, ncols, parts[0].run))
        return kTmmOutside;
    const Run& run = parts[0].run;
    int16_t result = 0;
    for (int y = row; y < row + nrows && result == 0;) {
        int bandEnd = row + nrows;
        for (int k = 0; k < partCount; ++k)
            bandEnd = std::min(bandEnd, (y / tileHeight[k] + 1) * tileHeight[k]);
        for (int x = col; x < col + ncols;) {
            int segmentEnd = col + ncols;
            for (int k = 0; k < partCount; ++k)
                segmentEnd = std::min(segmentEnd, (x / tileWidth[k] + 1) * tileWidth[k]);
            Segment s{y, x, bandEnd - y, segmentEnd - x, long(y - row) * run.rowBytes + long(x - col) * run.pixelStep};
            TmmUnlockSlots();  // the tiles of the previous segment may go, so that two tiles of budget do
            result = run.write ? WriteSegment(parts, partCount, s) : ReadSegment(parts, partCount, s);
            if (result)
                break;
            x = segmentEnd;
        }
        y = bandEnd;
    }
    TmmUnlockSlots();
    return result;
}

int16_t Walk(int handle, int row, int col, int nrows, int ncols, const Run& run)
{
    Part part{handle, run};
    return Walk(&part, 1, row, col, nrows, ncols);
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
    int handle = Tmm().current;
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
    long rowBytes = long(ncols) * step;
    if (!withMask)
        return Walk(handle, row, col, nrows, ncols, Run{bytes, rowBytes, step, pixelBytes, 0, write, bits});
    const Part parts[2] = {{handle, Run{bytes + 1, rowBytes, step, pixelBytes, 0, write, bits}},
                           {plane, Run{bytes, rowBytes, step, 1, 0, write, bits}}};
    if (Tmm().residentLimit >= 2)
        return Walk(parts, 2, row, col, nrows, ncols);
    // A budget of one tile cannot hold both: the colour bytes move first, then the mask bytes.
    int16_t r = Walk(&parts[0], 1, row, col, nrows, ncols);
    return r ? r : Walk(&parts[1], 1, row, col, nrows, ncols);
}

} // namespace

TmmReadsInPassing::TmmReadsInPassing(bool on) : on_(on)
{
    if (on_)
        ++Tmm().readsInPassing;
}

TmmReadsInPassing::~TmmReadsInPassing()
{
    if (on_)
        --Tmm().readsInPassing;
}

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
    // A pixel of equal bytes (white, a mask value) makes a whole tile a constant tile.
    const int bytes = record->PixelBytes();
    const bool uniform = std::all_of(pixel, pixel + bytes, [&](uint8_t b) { return b == pixel[0]; });
    return Walk(handle, row, col, nrows, ncols,
                Run{const_cast<uint8_t*>(pixel), 0, 0, bytes, 0, true, false, uniform ? pixel[0] : -1});
}
