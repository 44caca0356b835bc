/*
 * Finds texts by binary search in a table sorted by id. The current table is kept as an atomic
 * pointer, not a copy, so it must outlive its use.
 */
#include "resourcestrings.h"

#include <algorithm>
#include <atomic>

namespace platform {

const char* StringTable::Find(unsigned id) const
{
    const StringTableEntry* end = entries_ + count_;
    const StringTableEntry* it =
        std::lower_bound(entries_, end, id, [](const StringTableEntry& e, unsigned v) { return e.id < v; });
    // lower_bound may stop at a larger id: 3 among 1 and 5 gives 5.
    return it != end && it->id == id ? it->text : nullptr;
}

namespace {
std::atomic<const StringTable*> current{nullptr};
}

void SetCurrentStringTable(const StringTable* table) { current.store(table); }
const StringTable* CurrentStringTable() { return current.load(); }

const char* LoadResourceString(unsigned id)
{
    const StringTable* table = current.load();
    return table ? table->Find(id) : nullptr;
}

} // namespace platform
