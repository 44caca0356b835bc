/*
 * Finds bitmaps by binary search, so a table must be sorted by ascending id, and keeps the table
 * in use in one atomic pointer that threads may swap and read.
 */
#include "bitmapresources.h"

#include <algorithm>
#include <atomic>

namespace platform {

const BitmapResource* BitmapTable::Find(unsigned id) const
{
    const BitmapResource* end = entries_ + count_;
    const BitmapResource* it =
        std::lower_bound(entries_, end, id, [](const BitmapResource& e, unsigned v) { return e.id < v; });
    return it != end && it->id == id ? it : nullptr;
}

namespace {
std::atomic<const BitmapTable*> current{nullptr};
}

void SetCurrentBitmapTable(const BitmapTable* table) { current.store(table); }
const BitmapTable* CurrentBitmapTable() { return current.load(); }

} // namespace platform
