#pragma once
// Item id lists: a place in the shell namespace as a chain of items, each a
// 16-bit little-endian size that counts itself followed by the item's bytes,
// closed by a 16-bit zero. The desktop's own list is the zero alone. The list
// of an absolute path, one item per component, is also the form in which
// dragged files are offered to file managers that take "Shell IDList Array".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using ItemIdList = std::vector<uint8_t>;

// The list of an absolute path; empty when the path is not absolute.
ItemIdList ItemIdListFromPath(const std::string& path);
// The size in bytes of the list at list, its closing zero included; 0 for null.
std::size_t ItemIdListSize(const uint8_t* list);

// The list of the given items, in order; empty when an item is too long for its size field.
ItemIdList ItemIdListOf(const std::vector<std::string>& items);
// The items of list (their bytes without the size fields); empty for an empty or malformed list.
std::vector<std::string> ItemIdsOf(const ItemIdList& list);
// The list of parent's items followed by child's.
ItemIdList JoinItemIdLists(const ItemIdList& parent, const ItemIdList& child);

} // namespace platform
