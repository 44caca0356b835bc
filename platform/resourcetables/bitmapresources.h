#pragma once
// Bitmap resources: packed device-independent bitmaps (header, colour table,
// bottom-up rows) by numeric id. A program compiles its own table from
// resources/<deliverable>/bitmaps.txt and makes it the current one at start-up.
#include <cstddef>

namespace platform {

struct BitmapResource {
    unsigned id;
    const unsigned char* bytes;
    std::size_t size;
};

class BitmapTable {
public:
    // entries must be sorted by id (the generator does this).
    BitmapTable(const BitmapResource* entries, std::size_t count) : entries_(entries), count_(count) {}
    // The bitmap id, or null when the table has none.
    const BitmapResource* Find(unsigned id) const;

private:
    const BitmapResource* entries_;
    std::size_t count_;
};

// The table that bitmaps are loaded from when no other is named; null until set.
void SetCurrentBitmapTable(const BitmapTable* table);
const BitmapTable* CurrentBitmapTable();

} // namespace platform
