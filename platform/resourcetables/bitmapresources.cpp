/*
 * Finds bitmaps by binary search and publishes the current table as an atomic pointer, so the
 * table must outlive its use.
 */
#include "bitmapresources.h"

#include "resourcestore.h"

#include <atomic>

namespace platform {

const BitmapResource* BitmapTable::Find(unsigned id) const
{
    return FindSortedResource(entries_, count_, id);
}

namespace {
std::atomic<const BitmapTable*> current{nullptr};
}

void SetCurrentBitmapTable(const BitmapTable* table) { current.store(table); }
const BitmapTable* CurrentBitmapTable() { return current.load(); }

} // namespace platform
