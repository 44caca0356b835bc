/*
 * Copies a list by cloning its items in order, and searches it from the front by owner or id; null
 * entries are passed over.
 */
#include "gqxdisplaylist.h"

#include "gqxdisplaylistitem.h"

#include <memory>
#include <new>

GQXDisplayList::~GQXDisplayList()
{
    for (int i = 0; i < Count(); ++i)
        delete ItemAt(i);
    RemoveAll();
}

GQXDisplayList* GQXDisplayList::CopyOf(const GQXDisplayList& source)
{
    // Holds the copy while it grows, so that after a failed clone the list's destructor deletes
    // the clones made before it.
    std::unique_ptr<GQXDisplayList> copy(new (std::nothrow) GQXDisplayList);
    if (!copy || !copy->Capacity())
        return nullptr;
    for (int i = 0; i < source.Count(); ++i) {
        const GQXDisplayListItem* item = source.ItemAt(i);
        if (!item)
            continue;
        GQXDisplayListItem* clone = item->Clone();
        if (!clone)
            return nullptr;
        if (!copy->Append(clone)) {
            // Not in the list, so the list's destructor would miss it.
            delete clone;
            return nullptr;
        }
    }
    return copy.release();
}

GQXDisplayListItem* GQXDisplayList::FindByOwner(const GQXDisplayListItem* after, uint32_t owner) const
{
    // Passing the last result continues the search: with owners 0, 1, 1 a search for 1 gives the
    // second item, then the third, then null.
    int start = 0;
    if (after) {
        uint16_t index = IndexOf(after);
        if (index == kNotFound)
            return nullptr;
        start = index + 1;
    }
    for (int i = start; i < Count(); ++i) {
        GQXDisplayListItem* item = ItemAt(i);
        if (item && item->Owner() == owner)
            return item;
    }
    return nullptr;
}

GQXDisplayListItem* GQXDisplayList::FindById(uint32_t id) const
{
    for (int i = 0; i < Count(); ++i) {
        GQXDisplayListItem* item = ItemAt(i);
        if (item && item->Id() == id)
            return item;
    }
    return nullptr;
}
