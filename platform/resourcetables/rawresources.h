#pragma once
// Raw resources: files kept in the program byte for byte, found by a type
// name and a numeric id ("JPG" 1266). A program compiles its own table from
// resources/<deliverable>/raw.txt and makes it the current one at start-up.
#include <cstddef>

namespace platform {

struct RawResource {
    const char* type;
    unsigned id;
    const unsigned char* bytes;
    std::size_t size;
};

class RawTable {
public:
    // entries must be sorted by type, then id (the generator does this).
    RawTable(const RawResource* entries, std::size_t count) : entries_(entries), count_(count) {}
    // The resource of that type (compared exactly) and id, or null.
    const RawResource* Find(const char* type, unsigned id) const;

private:
    const RawResource* entries_;
    std::size_t count_;
};

// The table raw resources are found in when no other is named; null until set.
void SetCurrentRawTable(const RawTable* table);
const RawTable* CurrentRawTable();
// The resource in the current table, or null (also without a table).
const RawResource* FindRawResource(const char* type, unsigned id);

} // namespace platform
