#include "tmmimages.h"

#include <cstring>

#include "tmmrecord.h"

namespace {

constexpr uint8_t kPlaneBits[4] = {0x10, 0x20, 0x40, 0x80};
constexpr int kPlaneTileWidth = 256;
constexpr int kPlaneTileHeight = 192;

struct TileShape {
    int width;
    int height;
};

// Every shape fills at most one tile of 48 KB.
TileShape MainTileShape(int pixelBytes, int bits)
{
    if (bits == 1)
        return {256, 192};
    switch (pixelBytes) {
    case 1: return {256, 192};
    case 2: return {128, 192};
    case 3: return {128, 128};
    default: return {128, 96};
    }
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// The group's records form one block of the record heap, the main record highest.
struct GroupBlock {
    uint32_t start;
    uint32_t end;
};

GroupBlock BlockOf(int group)
{
    uint32_t mainOffset = TmmHandleEntry(group);
    GroupBlock block{mainOffset, mainOffset + TmmRecord(group)->size};
    for (int p = 4; p < 8; ++p)
        if (uint32_t offset = TmmHandleEntry(group + p); offset && offset < block.start)
            block.start = offset;
    return block;
}

// Frees a group's records: every record below them moves up by their size.
void FreeRecords(int group)
{
    TmmManager& m = Tmm();
    GroupBlock block = BlockOf(group);
    uint32_t size = block.end - block.start;
    std::memmove(m.tableAddress + m.recordMark + size, m.tableAddress + m.recordMark,
                 block.start - m.recordMark);
    for (int h = 0; h < kTmmHandleLimit + 8; ++h)
        if (uint32_t& entry = TmmHandleEntry(h); entry && entry < block.start)
            entry += size;
    for (int h = group; h < group + 8; ++h)
        TmmHandleEntry(h) = 0;
    m.recordMark += size;
}

TmmImageRecord* NewRecord(int handle, int tileCount, uint8_t fill)
{
    TmmManager& m = Tmm();
    uint16_t size = uint16_t(sizeof(TmmImageRecord) + 2 * tileCount);
    m.recordMark -= size;
    TmmHandleEntry(handle) = m.recordMark;
    auto* record = reinterpret_cast<TmmImageRecord*>(m.tableAddress + m.recordMark);
    *record = TmmImageRecord{};
    record->size = size;
    record->own = uint16_t(handle);
    for (int i = 0; i < tileCount; ++i)
        record->Tiles()[i] = TmmConstantTile(fill);
    return record;
}

// The main record's group when the handle names a live image.
TmmImageRecord* GroupRecord(int handle)
{
    return TmmHandleInRange(handle) ? TmmRecord(TmmGroupOf(handle)) : nullptr;
}

int16_t SetLink(int16_t handle, uint16_t TmmImageRecord::*link, int16_t value)
{
    TmmImageRecord* main = GroupRecord(handle);
    if (!main)
        return kTmmBadHandle;
    main->*link = uint16_t(value);
    return value;
}

} // namespace

int16_t TmmCreateImage(int16_t rows, int16_t columns, uint8_t fill, uint32_t extraBytes, uint8_t bits,
                       uint8_t format)
{
    TmmManager& m = Tmm();
    int colourBits = std::popcount(unsigned(format & 0x0F));
    if ((bits != 8 && bits != 1) || format == 0 || !(format & 0x8F) || rows < 0 || columns < 0 ||
        (bits == 1 && colourBits > 1))
        return kTmmBadFormat;
    if (!m.started)
        return kTmmNoRoom;
    int pixelBytes = colourBits ? colourBits : 1;
    TileShape shape = MainTileShape(pixelBytes, bits);
    int across = CeilDiv(columns, shape.width);
    long extraTiles = long(extraBytes / kTmmTileBytes) + (extraBytes % kTmmTileBytes ? 1 : 0);
    long mainTiles = long(CeilDiv(rows, shape.height)) * across + extraTiles;
    long planeTiles = long(CeilDiv(rows, kPlaneTileHeight)) * CeilDiv(columns, kPlaneTileWidth);
    long mainSize = long(sizeof(TmmImageRecord)) + 2 * mainTiles;
    long planeSize = long(sizeof(TmmImageRecord)) + 2 * planeTiles;
    long needed = mainSize + planeSize * std::popcount(unsigned(format & 0xF0));

    int group = 0;
    for (int h = 8; h <= kTmmHandleLimit; h += 8)
        if (!TmmHandleEntry(h)) {
            group = h;
            break;
        }
    if (!group)
        return kTmmNoFreeGroup;
    if (needed > long(m.recordMark) - long(m.tileTableEnd) || mainSize > 0xFFFF || planeSize > 0xFFFF)
        return kTmmNoRoom;

    for (int h = group; h < group + 8; ++h)
        TmmHandleEntry(h) = 0;
    TmmImageRecord* main = NewRecord(group, int(mainTiles), fill);
    main->format = format & 0x0F;
    main->bits = bits;
    main->rows = rows;
    main->columns = columns;
    main->tilesAcross = uint16_t(across);
    main->tileHeight = int16_t(shape.height);
    main->tileWidth = int16_t(shape.width);
    main->extraTiles = uint16_t(extraTiles);
    uint32_t mainOffset = TmmHandleEntry(group);
    for (int c = 1; c < colourBits; ++c)
        TmmHandleEntry(group + c) = mainOffset;
    for (int p = 0; p < 4; ++p) {
        if (!(format & kPlaneBits[p]))
            continue;
        TmmImageRecord* plane = NewRecord(group + 4 + p, int(planeTiles), fill);
        plane->format = kPlaneBits[p];
        plane->bits = bits;
        plane->rows = rows;
        plane->columns = columns;
        plane->tilesAcross = uint16_t(CeilDiv(columns, kPlaneTileWidth));
        plane->tileHeight = kPlaneTileHeight;
        plane->tileWidth = kPlaneTileWidth;
    }
    m.current = int16_t(group);
    return int16_t(group);
}

int16_t TmmDuplicateImage(int16_t handle)
{
    TmmImageRecord* source = GroupRecord(handle);
    if (!source)
        return kTmmBadHandle;
    int group = TmmGroupOf(handle);
    // A source keeps one duplicate at a time.
    while (int child = GroupRecord(group)->child) {
        if (TmmDeleteImage(int16_t(child)) < 0)
            return kTmmCannotProceed;
    }
    source = GroupRecord(group);
    uint8_t format = source->format;
    for (int p = 0; p < 4; ++p)
        if (TmmHandleEntry(group + 4 + p))
            format |= kPlaneBits[p];
    if (!format)
        return kTmmCannotProceed;
    int16_t copy = TmmCreateImage(source->rows, source->columns, 0, uint32_t(source->extraTiles) * kTmmTileBytes,
                                  source->bits, format);
    if (copy < 0)
        return copy;
    for (int h : {0, 4, 5, 6, 7}) {
        TmmImageRecord* from = TmmRecord(group + h);
        TmmImageRecord* to = TmmRecord(copy + h);
        if (!from || !to)
            continue;
        std::memcpy(to, from, from->size);
        to->own = uint16_t(copy + h);
        for (int i = 0; i < to->TileCount(); ++i)
            TmmAddTileRef(to->Tiles()[i]);
    }
    TmmImageRecord* copyMain = TmmRecord(copy);
    copyMain->parent = uint16_t(group);
    copyMain->child = 0;
    copyMain->link = 0;
    TmmRecord(group)->child = uint16_t(copy);
    Tmm().current = copy;
    return copy;
}

int16_t TmmDeleteImage(int16_t handle)
{
    TmmImageRecord* main = GroupRecord(handle);
    if (!main)
        return kTmmBadHandle;
    int group = TmmGroupOf(handle);
    int parent = main->parent;
    int child = main->child;
    if (TmmImageRecord* p = GroupRecord(parent); p && parent)
        p->child = uint16_t(child);
    if (TmmImageRecord* c = GroupRecord(child); c && child)
        c->parent = uint16_t(parent);
    Tmm().current = int16_t(parent);
    for (int h : {0, 4, 5, 6, 7}) {
        if (TmmImageRecord* record = TmmRecord(group + h))
            for (int i = 0; i < record->TileCount(); ++i)
                TmmDropTileRef(record->Tiles()[i]);
    }
    FreeRecords(group);
    TmmUnlockSlots();
    return Tmm().current;
}

int16_t TmmGetParent(int16_t handle)
{
    TmmImageRecord* main = GroupRecord(handle);
    return main ? int16_t(main->parent) : int16_t(kTmmBadHandle);
}

int16_t TmmSetParent(int16_t handle, int16_t value) { return SetLink(handle, &TmmImageRecord::parent, value); }

int16_t TmmSetChild(int16_t handle, int16_t value) { return SetLink(handle, &TmmImageRecord::child, value); }

int16_t TmmSelectImage(int16_t handle)
{
    if (!TmmRecord(handle))
        return kTmmBadHandle;
    Tmm().current = handle;
    return handle;
}
