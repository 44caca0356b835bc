#include "tmmtiles.h"

#include <algorithm>
#include <cstring>

#include "tmmstate.h"

namespace {

// The low-memory handler reports that the tile it was asked about is gone.
constexpr int16_t kTileGone = 1;

TmmTileDescriptor& Desc(int16_t tile) { return Tmm().tiles[uint16_t(tile)]; }

bool IsLive(int16_t tile) { return Desc(tile).shareCount > 0; }

void LruRemove(int16_t tile)
{
    TmmManager& m = Tmm();
    TmmTileDescriptor& d = Desc(tile);
    if (d.newer)
        m.tiles[d.newer].older = d.older;
    else if (m.newest == uint16_t(tile))
        m.newest = d.older;
    if (d.older)
        m.tiles[d.older].newer = d.newer;
    else if (m.oldest == uint16_t(tile))
        m.oldest = d.newer;
    d.newer = d.older = 0;
}

void LruPushNewest(int16_t tile)
{
    TmmManager& m = Tmm();
    TmmTileDescriptor& d = Desc(tile);
    d.older = m.newest;
    d.newer = 0;
    if (m.newest)
        m.tiles[m.newest].newer = uint16_t(tile);
    m.newest = uint16_t(tile);
    if (!m.oldest)
        m.oldest = uint16_t(tile);
}

// Puts the tile in the slot; its bytes are then at the slot's address.
int16_t LockInSlot(int16_t tile, int slot)
{
    TmmLockSlot& s = Tmm().slots[slot];
    s.tile = tile;
    s.address = Desc(tile).memory;
    return s.address ? 0 : kTmmNoAddress;
}

void ForgetSlotsHolding(int16_t tile)
{
    for (int slot = 0; slot < 2; ++slot)
        if (Tmm().slots[slot].tile == tile)
            TmmUnlockSlot(slot);
}

// Calls the low-memory handler with the current handle and the lock slots kept,
// as the handler may select or delete images. A tile that the handler freed is
// not locked again. The handler's answer, or 0 without a handler.
int CallHandler(int reason)
{
    TmmManager& m = Tmm();
    if (!m.handler)
        return 0;
    int16_t current = m.current;
    int16_t locked[2] = {m.slots[0].tile, m.slots[1].tile};
    int result = m.handler(reason);
    m.current = current;
    for (int slot = 0; slot < 2; ++slot) {
        if (locked[slot] && IsLive(locked[slot]) && (Desc(locked[slot]).flags & kTmmTileResident))
            LockInSlot(locked[slot], slot);
        else
            TmmUnlockSlot(slot);
    }
    return result;
}

// A block within the budget, asking the low-memory handler for room while there
// is none: 0, -1 when the handler has nothing left to free, or kTileGone when it
// freed this very tile meanwhile (it deleted the tile's image).
int16_t GetTileMemory(int16_t tile)
{
    TmmManager& m = Tmm();
    for (;;) {
        if (m.residentCount < m.residentLimit) {
            if (std::byte* memory = m.tileMemory.Take()) {
                Desc(tile).memory = memory;
                Desc(tile).flags |= kTmmTileResident;
                ++m.residentCount;
                return 0;
            }
        }
        if (!CallHandler(1))
            return -1;
        if (!IsLive(tile))
            return kTileGone;
    }
}

int64_t SlotOffset(uint32_t slot) { return int64_t(slot - 1) * kTmmTileBytes; }

uint64_t FreeSpillKB(const TmmSpillState& s)
{
    uint64_t kb = s.file.FreeBytes() / 1024;
    return kb > s.reserveKB ? kb - s.reserveKB : 0;
}

// A file that must take more of its disk takes room for this many tiles at
// once (3 MB), when the disk has it above the reserve: one request to the file
// system then serves many growths instead of one each.
constexpr int64_t kGrowthTiles = 64;

// Grows the file by one tile. The room may already be held, from an earlier
// growth that took more; then the disk is not asked, as the space is the
// file's already. Otherwise the disk must have a tile free above the reserve.
bool GrowSpillFile(TmmSpillState& s)
{
    const int64_t offset = int64_t(s.sizeTiles + 1) * kTmmTileBytes;
    if (offset + 1 > s.file.Length()) {
        const uint64_t freeTiles = FreeSpillKB(s) / (kTmmTileBytes / 1024);
        if (freeTiles == 0)
            return false;
        const int64_t ahead = std::min<int64_t>(kGrowthTiles, int64_t(freeTiles)) - 1;
        if (!s.file.Extend(offset, ahead * kTmmTileBytes))
            return false;
    }
    ++s.sizeTiles;
    return true;
}

// Gives the tile a spill slot: a free one of the pre-extended files first, then
// one more slot of the first file whose disk has room above its reserve.
bool ClaimSpillSlot(TmmTileDescriptor& d)
{
    TmmManager& m = Tmm();
    for (int f = 0; f < m.openCount; ++f) {
        TmmSpillState& s = m.spill[f];
        if (s.slotsUsed <= s.sizeTiles && s.slotsUsed < UINT16_MAX) {
            d.spillFile = uint8_t(f);
            d.spillSlot = uint16_t(++s.slotsUsed);
            return true;
        }
    }
    for (int g = 0; g < m.openCount; ++g) {
        TmmSpillState& s = m.spill[g];
        if (s.slotsUsed >= UINT16_MAX || !GrowSpillFile(s))
            continue;
        d.spillFile = uint8_t(g);
        d.spillSlot = uint16_t(++s.slotsUsed);
        return true;
    }
    return false;
}

// Writes a dirty tile (locked in the slot) to its spill slot. 0, -1, or kTileGone
// when the low-memory handler freed the tile meanwhile.
int16_t WriteTileOut(int16_t tile, int slot)
{
    TmmManager& m = Tmm();
    for (;;) {
        TmmTileDescriptor& d = Desc(tile);
        if (!(d.flags & kTmmTileDirty))
            return 0;
        if (d.spillSlot || ClaimSpillSlot(d)) {
            if (LockInSlot(tile, slot) < 0)
                return -1;
            long n = m.spill[d.spillFile].file.WriteAt(SlotOffset(d.spillSlot), TmmSlotAddress(slot),
                                                      kTmmTileBytes);
            if (n != long(kTmmTileBytes))
                return -1;
            ++m.tilesWritten;
            return 0;
        }
        if (!CallHandler(2))
            return -1;
        if (!IsLive(tile) || !(Desc(tile).flags & kTmmTileResident))
            return kTileGone;
    }
}

// The least recently locked resident tile that no lock slot holds, or 0.
int16_t PickVictim()
{
    TmmManager& m = Tmm();
    for (uint16_t t = m.oldest; t; t = m.tiles[t].newer)
        if (m.slots[0].tile != int16_t(t) && m.slots[1].tile != int16_t(t))
            return int16_t(t);
    return 0;
}

// Gives the tile a memory block: a new one within the budget, else the block
// of the least recently used tile after writing that one out.
int16_t MakeResident(int16_t tile, int slot)
{
    TmmManager& m = Tmm();
    for (int16_t got; (got = GetTileMemory(tile)) != 0;) {
        if (got == kTileGone)
            return kTmmBadHandle;  // a freed tile takes no block: it is on a free list
        int16_t victim = PickVictim();
        if (!victim || m.openCount == 0)
            return kTmmNoTileMemory;
        if (LockInSlot(victim, slot) < 0)
            return kTmmNoAddress;
        int16_t written = WriteTileOut(victim, slot);
        if (!IsLive(tile)) {
            TmmUnlockSlot(slot);
            return kTmmBadHandle;
        }
        if (written == kTileGone)
            continue;  // the handler freed the victim: try again for its memory
        if (written < 0) {
            TmmUnlockSlot(slot);
            return kTmmWriteFailed;
        }
        TmmUnlockSlot(slot);
        TmmTileDescriptor& v = Desc(victim);
        LruRemove(victim);
        Desc(tile).memory = v.memory;
        Desc(tile).flags |= kTmmTileResident;
        v.memory = nullptr;
        v.flags &= uint8_t(~kTmmTileResident);
        break;
    }
    LruPushNewest(tile);
    return LockInSlot(tile, slot);
}

// Takes a tile's memory away again (it keeps its spill slot).
void ReleaseTileMemory(int16_t tile)
{
    TmmManager& m = Tmm();
    TmmTileDescriptor& d = Desc(tile);
    if (!(d.flags & kTmmTileResident))
        return;
    ForgetSlotsHolding(tile);
    LruRemove(tile);
    m.tileMemory.Give(d.memory);
    d.memory = nullptr;
    d.flags &= uint8_t(~kTmmTileResident);
    --m.residentCount;
}

// A descriptor for a new tile: a freed one that owns a spill slot first, so that
// slots are reused, then any freed one, then a new tile number. 0 when full.
int16_t TakeDescriptor()
{
    TmmManager& m = Tmm();
    for (uint16_t* list : {&m.freeWithSlot, &m.freeWithoutSlot}) {
        if (*list) {
            uint16_t t = *list;
            *list = m.tiles[t].newer;
            m.tiles[t].newer = 0;
            return int16_t(t);
        }
    }
    if (m.tileTableEnd + 4 >= m.recordMark || m.tiles.size() > uint16_t(INT16_MAX))
        return 0;
    m.tiles.emplace_back();
    m.tileTableEnd += 4;
    return int16_t(m.tiles.size() - 1);
}

void ShutdownCore()
{
    TmmManager& m = Tmm();
    m.started = false;
    TmmUnlockSlots();
    while (m.oldest)
        ReleaseTileMemory(int16_t(m.oldest));
    m.tileMemory.Clear();
    for (auto& s : m.spill)
        s.file.Close();
    m.openCount = 0;
    m.tiles.assign(1, TmmTileDescriptor{});
    if (m.table) {
        platform::BlockUnlock(m.table);
        platform::BlockFree(m.table);
    }
    m.table = nullptr;
    m.tableAddress = nullptr;
    m.spillCount = 0;
}

} // namespace

TmmManager& Tmm()
{
    static TmmManager manager;
    return manager;
}

std::byte* TmmSlotAddress(int slot) { return Tmm().slots[slot].address; }

void TmmUnlockSlot(int slot)
{
    Tmm().slots[slot] = TmmLockSlot{};
}

void TmmUnlockSlots()
{
    TmmUnlockSlot(0);
    TmmUnlockSlot(1);
}

int16_t TmmLockTile(int16_t tile, int slot, bool promote)
{
    TmmTileDescriptor& d = Desc(tile);
    if (d.flags & kTmmTileResident) {
        if (promote) {
            LruRemove(tile);
            LruPushNewest(tile);
        }
        return LockInSlot(tile, slot);
    }
    if (int16_t r = MakeResident(tile, slot); r < 0)
        return r;
    TmmTileDescriptor& back = Desc(tile);
    long n = back.spillSlot ? Tmm().spill[back.spillFile].file.ReadAt(SlotOffset(back.spillSlot),
                                                                      TmmSlotAddress(slot), kTmmTileBytes)
                            : -1;
    if (n != long(kTmmTileBytes)) {
        // Keep no block of wrong bytes: the next use tries the read again.
        ReleaseTileMemory(tile);
        return kTmmReadFailed;
    }
    ++Tmm().tilesRead;
    back.flags &= uint8_t(~kTmmTileDirty);
    return 0;
}

void TmmMarkDirty(int16_t tile) { Desc(tile).flags |= kTmmTileDirty; }

void TmmAddTileRef(int16_t tile)
{
    if (!TmmIsConstantTile(tile))
        ++Desc(tile).shareCount;
}

void TmmDropTileRef(int16_t tile)
{
    if (TmmIsConstantTile(tile) || tile == 0)
        return;
    TmmManager& m = Tmm();
    TmmTileDescriptor& d = Desc(tile);
    if (d.shareCount == 0 || --d.shareCount > 0)
        return;
    ReleaseTileMemory(tile);
    uint16_t& list = d.spillSlot ? m.freeWithSlot : m.freeWithoutSlot;
    d.newer = list;
    list = uint16_t(tile);
}

int16_t TmmNewTileForWrite(int16_t oldTile, bool keepBytes)
{
    int16_t tile = TakeDescriptor();
    if (!tile)
        return kTmmNoRoom;
    TmmTileDescriptor& d = Desc(tile);
    d.flags = kTmmTileDirty;
    d.shareCount = 1;
    if (int16_t r = MakeResident(tile, 0); r < 0) {
        TmmDropTileRef(tile);
        return r;
    }
    if (!keepBytes) {
        TmmDropTileRef(oldTile);
    } else if (TmmIsConstantTile(oldTile)) {
        std::memset(TmmSlotAddress(0), TmmTileFill(oldTile), kTmmTileBytes);
    } else {
        if (int16_t r = TmmLockTile(oldTile, 1); r < 0) {
            TmmDropTileRef(tile);
            return r;
        }
        std::memcpy(TmmSlotAddress(0), TmmSlotAddress(1), kTmmTileBytes);
        TmmUnlockSlot(1);  // the old tile may go now
        TmmDropTileRef(oldTile);
    }
    return tile;
}

int16_t TmmStartup(uint16_t flags, uint16_t memoryKB, int spillCount, const TmmSpillSetup setups[],
                   TmmLowMemoryHandler handler)
{
    TmmManager& m = Tmm();
    ShutdownCore();  // a running manager, or what a failed start left open
    m.flags = flags;
    m.spillCount = std::clamp(spillCount, 0, kTmmMaxSpillFiles);
    m.residentLimit = uint16_t(memoryKB / (kTmmTileBytes / 1024));
    m.tileMemory.SetBudget(m.residentLimit);
    for (int i = 0; i < kTmmMaxSpillFiles; ++i) {
        m.spill[i].sizeTiles = i < m.spillCount ? setups[i].initialKB / (kTmmTileBytes / 1024) : 0;
        m.spill[i].reserveKB = i < m.spillCount ? setups[i].reserveKB : 0;
        m.spill[i].slotsUsed = 0;
    }
    m.slots[0] = m.slots[1] = TmmLockSlot{};
    m.newest = m.oldest = m.freeWithSlot = m.freeWithoutSlot = 0;
    m.residentCount = 0;
    m.tilesWritten = m.tilesRead = 0;
    m.current = 0;
    m.lastError = 0;
    m.tiles.assign(1, TmmTileDescriptor{});
    m.table = platform::BlockAlloc(kTmmTableBytes, true);
    if (!m.table)
        return kTmmCannotProceed;
    m.tableAddress = static_cast<std::byte*>(platform::BlockLock(m.table));
    m.recordMark = kTmmTableBytes;
    m.tileTableEnd = kTmmHandleTableBytes + 4;
    if (m.tileTableEnd + 100 >= kTmmTableBytes)
        return kTmmNoRoom;
    for (int i = 0; i < m.spillCount; ++i) {
        TmmSpillState& s = m.spill[i];
        if (!s.file.Create(setups[i].path))
            return kTmmCreateFailed;
        ++m.openCount;
        if (!s.file.Extend(int64_t(s.sizeTiles) * kTmmTileBytes))
            return kTmmExtendFailed;
    }
    m.started = true;
    m.handler = std::move(handler);
    return 0;
}

int16_t TmmShutdown()
{
    Tmm().handler = nullptr;
    ShutdownCore();
    return 0;
}

TmmStats TmmGetStats()
{
    const TmmManager& m = Tmm();
    TmmStats stats{m.started, m.residentCount, m.residentLimit, int(m.tiles.size()) - 1, m.openCount, {},
                   m.tilesWritten, m.tilesRead};
    for (int i = 0; i < kTmmMaxSpillFiles; ++i)
        stats.spill[i] = {m.spill[i].sizeTiles, m.spill[i].slotsUsed};
    return stats;
}

int16_t TmmLastError() { return Tmm().lastError; }
