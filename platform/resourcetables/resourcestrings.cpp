/*
 * Looks texts up by id through the shared sorted search. LoadResourceString reads the atomic table
 * pointer once, so a concurrent switch cannot change the table between its test and its use.
 */
#include "resourcestrings.h"

#include "resourcestore.h"

#include <atomic>

namespace platform {

const char* StringTable::Find(unsigned id) const
{
    const StringTableEntry* entry = FindSortedResource(entries_, count_, id);
    return entry ? entry->text : nullptr;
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
