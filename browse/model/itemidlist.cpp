/*
 * Writes a path as a run of sized items and measures such a list by adding up the sizes until the
 * closing zero.
 */
#include "itemidlist.h"

#include "littleendian.h"

std::vector<uint8_t> ItemIdListFromPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return {};
    std::vector<uint8_t> list;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        // Skips the empty parts of doubled or trailing slashes, so "/a//b/" gives the same list as
        // "/a/b".
        if (end > at) {
            std::size_t size = end - at + 2;
            // A larger size wouldn't fit the item's 16 bits.
            if (size > 0xFFFF)
                return {};
            list.resize(list.size() + 2);
            platform::PutLe16(&list[list.size() - 2], uint16_t(size));
            list.insert(list.end(), path.begin() + long(at), path.begin() + long(end));
        }
        at = end + 1;
    }
    // "/usr" gives one item of 5 bytes and these two, 7 in all.
    list.push_back(0);
    list.push_back(0);
    return list;
}

std::size_t ItemIdListSize(const uint8_t* list)
{
    if (!list)
        return 0;
    std::size_t total = 0;
    for (;;) {
        // No length limits the walk, so the list must have its closing zero.
        std::size_t size = platform::GetLe16(list + total);
        if (size == 0)
            return total + 2;
        total += size;
    }
}
