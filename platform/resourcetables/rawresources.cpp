/*
 * Finds raw resources by binary search on type and id together, in a given table or the current
 * one, whose pointer is atomic and not owned.
 */
#include "rawresources.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform {

const RawResource* RawTable::Find(const char* type, unsigned id) const
{
    // Must match the table's sort order: type first, so ("BMP", 9) comes before ("JPG", 2).
    auto before = [](const RawResource& e, const std::pair<const char*, unsigned>& key) {
        int order = std::strcmp(e.type, key.first);
        return order < 0 || (order == 0 && e.id < key.second);
    };
    const RawResource* end = entries_ + count_;
    const RawResource* it = std::lower_bound(entries_, end, std::pair {type, id}, before);
    return it != end && it->id == id && std::strcmp(it->type, type) == 0 ? it : nullptr;
}

namespace {
std::atomic<const RawTable*> current {nullptr};
}

void SetCurrentRawTable(const RawTable* table) { current.store(table); }
const RawTable* CurrentRawTable() { return current.load(); }

const RawResource* FindRawResource(const char* type, unsigned id)
{
    const RawTable* table = CurrentRawTable();
    // A null type must stop here, because strcmp cannot take one.
    return table && type ? table->Find(type, id) : nullptr;
}

} // namespace platform
