#pragma once
// How resources are kept by numeric id, in the two shapes they come in:
// tables that a generator compiles from resources/<deliverable>/ (strings,
// bitmaps), sorted by id; and lists that a program registers at start-up
// (menus, tool bars).
#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace platform {

// The entry with this id among count entries sorted by id, or null.
template <class Entry>
const Entry* FindSortedResource(const Entry* entries, std::size_t count, unsigned id)
{
    const Entry* end = entries + count;
    const Entry* it = std::lower_bound(entries, end, id, [](const Entry& e, unsigned v) { return e.id < v; });
    return it != end && it->id == id ? it : nullptr;
}

// Lists of Item by resource id, one registry per Item type in the program.
// Registering an id again replaces its list.
template <class Item>
class ResourceRegistry {
public:
    static void Register(unsigned id, std::vector<Item> items) { Lists()[id] = std::move(items); }
    // The list of id, or null when none is registered.
    static const std::vector<Item>* Find(unsigned id)
    {
        auto it = Lists().find(id);
        return it == Lists().end() ? nullptr : &it->second;
    }

private:
    static std::map<unsigned, std::vector<Item>>& Lists()
    {
        static std::map<unsigned, std::vector<Item>> lists;
        return lists;
    }
};

} // namespace platform
