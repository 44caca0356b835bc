#pragma once
// Memory for tiles: 48 KB pieces of bigger arenas (up to 128 tiles, 6 MB, a
// whole number of huge pages), so that a picture's tiles fault in as a few
// huge pages instead of one small allocation each. An arena goes back to the
// system when its last tile comes back, unless it is the only one left.
// Private to the tile manager.
#include <cstddef>
#include <cstdint>
#include <vector>

class TmmTilePool {
public:
    TmmTilePool() = default;
    TmmTilePool(const TmmTilePool&) = delete;
    TmmTilePool& operator=(const TmmTilePool&) = delete;
    ~TmmTilePool() { Clear(); }

    // Sizes new arenas for a budget of this many resident tiles.
    void SetBudget(int tiles);
    // kTmmTileBytes of memory (content undefined), or null when there is none.
    // Each tile counts as one allocation for platform's failure hook.
    std::byte* Take();
    // Gives back what Take returned.
    void Give(std::byte* tile);
    // Frees every arena; earlier tiles must not be used again.
    void Clear();

private:
    struct Arena {
        std::byte* base;
        int tiles;
        std::vector<uint16_t> free;  // indexes of its free tiles
    };
    std::vector<Arena> arenas_;
    int tilesPerArena_ = 128;
};
