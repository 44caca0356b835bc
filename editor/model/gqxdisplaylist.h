#pragma once
// What an editor window shows, as one state of the document's undo chain:
// display items in drawing order. The list owns its items. Every change
// works on a copy whose items are clones, so states share nothing that a
// change could alter (tile images share pixels until one of them writes).
#include "gqmundocontroller.h"

#include "framework/text/gqlist.h"

#include <cstdint>

class GQXDisplayListItem;

class GQXDisplayList : public GQMUndoObject, public GQList {
public:
    GQXDisplayList() = default;
    // Deletes every item.
    ~GQXDisplayList() override;

    // A copy holding a clone of every item of source, in order; null when
    // any clone or the list itself cannot be had, so that no state ever lacks
    // an item of the state it was copied from.
    static GQXDisplayList* CopyOf(const GQXDisplayList& source);

    // The first item after `after` (from the start when null) of that owner;
    // null when there is none or `after` is not in the list.
    virtual GQXDisplayListItem* FindByOwner(const GQXDisplayListItem* after, uint32_t owner) const;
    virtual GQXDisplayListItem* FindById(uint32_t id) const;

    GQXDisplayListItem* ItemAt(int index) const { return static_cast<GQXDisplayListItem*>(GetAt(index)); }
};
