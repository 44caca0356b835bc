/*
 * Keeps one list of live handlers and walks it by index on each idle pass. The destructor shares
 * the cursor with the pass, so a handler may be destroyed while the pass runs, even by its own
 * OnIdle.
 */
#include "gqmidleeventhandler.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// The handlers in creation order, and the cursor of the pass in progress.
struct IdleList {
    std::vector<GQMIdleEventHandler*> handlers;
    std::size_t cursor = 0;
};

IdleList& List()
{
    static IdleList list;
    return list;
}

} // namespace

GQMIdleEventHandler::GQMIdleEventHandler() { List().handlers.push_back(this); }

GQMIdleEventHandler::~GQMIdleEventHandler()
{
    IdleList& list = List();
    auto it = std::find(list.handlers.begin(), list.handlers.end(), this);
    if (it == list.handlers.end())
        return;
    // With the cursor at 3, erasing index 1 moves the next handler from 3 to 2; the cursor
    // follows, or that handler would be missed.
    if (static_cast<std::size_t>(it - list.handlers.begin()) < list.cursor)
        --list.cursor;
    list.handlers.erase(it);
}

void GQMIdleEventHandler::DispatchIdle()
{
    IdleList& list = List();
    list.cursor = 0;
    while (list.cursor < list.handlers.size()) {
        GQMIdleEventHandler* handler = list.handlers[list.cursor++];
        handler->OnIdle();
    }
}
