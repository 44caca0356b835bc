#pragma once
// String tables: the texts a program shows, by numeric id. Each deliverable
// compiles its own table from resources/<deliverable>/strings.txt and makes it
// the current one at start-up; a library that shows texts of its own holds its
// own table and asks it directly.
#include <cstddef>

namespace platform {

struct StringTableEntry {
    unsigned id;
    const char* text;
};

class StringTable {
public:
    // entries must be sorted by id (the generator does this).
    StringTable(const StringTableEntry* entries, std::size_t count) : entries_(entries), count_(count) {}
    // The text of id, or null when the table has no such entry.
    const char* Find(unsigned id) const;

private:
    const StringTableEntry* entries_;
    std::size_t count_;
};

// The table that LoadResourceString reads; null until a program sets one.
void SetCurrentStringTable(const StringTable* table);
const StringTable* CurrentStringTable();

// The text of id in the current table, or null when there is none.
const char* LoadResourceString(unsigned id);

} // namespace platform
