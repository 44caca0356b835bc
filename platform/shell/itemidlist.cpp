/*
 * Packs items into one byte vector and walks them back out by the size in front of each.
 * ItemIdListFromPath and JoinItemIdLists only prepare items and leave the encoding to
 * ItemIdListOf, so the size limit is enforced in one place.
 */
#include "itemidlist.h"

#include "littleendian.h"

namespace platform {

ItemIdList ItemIdListOf(const std::vector<std::string>& items)
{
    ItemIdList list;
    for (const std::string& item : items) {
        // The size counts its own two bytes: "ab" is stored as 4, 0, 'a', 'b'.
        std::size_t size = item.size() + 2;
        if (size > 0xFFFF)
            return {};
        list.resize(list.size() + 2);
        PutLe16(&list[list.size() - 2], uint16_t(size));
        list.insert(list.end(), item.begin(), item.end());
    }
    list.push_back(0);
    list.push_back(0);
    return list;
}

ItemIdList ItemIdListFromPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return {};
    std::vector<std::string> components;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        if (end > at)
            components.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return ItemIdListOf(components);
}

// Takes no length, so the list must be well formed: the walk ends only at a zero size.
std::size_t ItemIdListSize(const uint8_t* list)
{
    if (!list)
        return 0;
    std::size_t total = 0;
    for (;;) {
        std::size_t size = GetLe16(list + total);
        if (size == 0)
            return total + 2;
        total += size;
    }
}

std::vector<std::string> ItemIdsOf(const ItemIdList& list)
{
    std::vector<std::string> items;
    std::size_t at = 0;
    while (at + 2 <= list.size()) {
        std::size_t size = GetLe16(&list[at]);
        if (size == 0)
            return items;
        if (size < 2 || at + size > list.size())
            return {};
        items.emplace_back(list.begin() + long(at + 2), list.begin() + long(at + size));
        at += size;
    }
    // The bytes ran out before a closing zero, so the items read so far are dropped as well.
    return {};
}

// A malformed parent reads as no items, which leaves the child's items alone.
ItemIdList JoinItemIdLists(const ItemIdList& parent, const ItemIdList& child)
{
    std::vector<std::string> items = ItemIdsOf(parent);
    std::vector<std::string> more = ItemIdsOf(child);
    items.insert(items.end(), more.begin(), more.end());
    return ItemIdListOf(items);
}

} // namespace platform
