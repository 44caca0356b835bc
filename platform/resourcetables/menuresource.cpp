/*
 * Moves menus into a shared registry that takes no lock, so registration must not overlap lookups
 * from other threads.
 */
#include "menuresource.h"

#include "resourcestore.h"

namespace platform {

void RegisterMenuResource(unsigned id, std::vector<MenuItem> items)
{
    ResourceRegistry<MenuItem>::Register(id, std::move(items));
}

const std::vector<MenuItem>* FindMenuResource(unsigned id) { return ResourceRegistry<MenuItem>::Find(id); }

} // namespace platform
