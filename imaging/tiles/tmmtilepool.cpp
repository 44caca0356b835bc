/*
 * Hands out fixed-size tile blocks cut from larger arenas, so that the platform allocator is not
 * called for each tile. Take pops an index from the first arena with a free tile, or allocates a
 * new arena; Give finds the owning arena by address and pushes the index back. Free tiles stay
 * poisoned for AddressSanitizer.
 */
#include "tmmtilepool.h"

#include "tmmtiles.h"

#include "platform/system/memory.h"

#include <algorithm>

#include <sanitizer/asan_interface.h>

namespace {
constexpr int kMostTilesPerArena = 128;  // 6 MB: three huge pages
}

// Applies only to arenas made later, as each one records its own tile count. A budget of 0 gives 1
// tile, 500 gives 128.
void TmmTilePool::SetBudget(int tiles) { tilesPerArena_ = std::clamp(tiles, 1, kMostTilesPerArena); }

std::byte* TmmTilePool::Take()
{
    if (!platform::AllocationPermitted())
        return nullptr;
    auto arena = std::find_if(arenas_.begin(), arenas_.end(), [](const Arena& a) { return !a.free.empty(); });
    if (arena == arenas_.end()) {
        const int tiles = tilesPerArena_;
        auto* base = static_cast<std::byte*>(platform::Allocate(std::size_t(tiles) * kTmmTileBytes));
        if (!base)
            return nullptr;
        try {
            Arena fresh{base, tiles, {}};
            fresh.free.reserve(std::size_t(tiles));
            // Pushed in descending order so that pop_back hands out tile 0 first.
            for (int i = tiles - 1; i >= 0; --i)
                fresh.free.push_back(uint16_t(i));
            arenas_.push_back(std::move(fresh));
        } catch (...) {
            // No arena in the list owns the block yet, so it must be released here.
            platform::Release(base);
            return nullptr;
        }
        ASAN_POISON_MEMORY_REGION(base, std::size_t(tiles) * kTmmTileBytes);
        arena = arenas_.end() - 1;
    }
    std::byte* tile = arena->base + std::size_t(arena->free.back()) * kTmmTileBytes;
    arena->free.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(tile, kTmmTileBytes);
    return tile;
}

void TmmTilePool::Give(std::byte* tile)
{
    if (!tile)
        return;
    auto arena = std::find_if(arenas_.begin(), arenas_.end(), [tile](const Arena& a) {
        return tile >= a.base && tile < a.base + std::size_t(a.tiles) * kTmmTileBytes;
    });
    if (arena == arenas_.end())
        return;
    ASAN_POISON_MEMORY_REGION(tile, kTmmTileBytes);
    // Room for every tile was reserved when the arena was made.
    arena->free.push_back(uint16_t((tile - arena->base) / kTmmTileBytes));
    // An empty arena goes back unless it is the only one: a tile taken and
    // given back in turn then does not map and unmap 6 MB each time.
    if (int(arena->free.size()) == arena->tiles && arenas_.size() > 1) {
        // The poison must go before the release, since the allocator may hand these addresses out
        // again.
        ASAN_UNPOISON_MEMORY_REGION(arena->base, std::size_t(arena->tiles) * kTmmTileBytes);
        platform::Release(arena->base);
        arenas_.erase(arena);
    }
}

// Tiles still handed out become invalid here.
void TmmTilePool::Clear()
{
    for (Arena& a : arenas_) {
        ASAN_UNPOISON_MEMORY_REGION(a.base, std::size_t(a.tiles) * kTmmTileBytes);
        platform::Release(a.base);
    }
    arenas_.clear();
}
