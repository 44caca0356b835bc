/*
 * One process-wide map holds menus by id; registering an id again replaces its items, also for
 * holders of an earlier FindMenuResource pointer.
 */
#include "menuresource.h"

#include <map>

namespace platform {

namespace {
std::map<unsigned, std::vector<MenuItem>>& Resources()
{
    // Built on first use, so registrations during static initialization find it ready.
    static std::map<unsigned, std::vector<MenuItem>> resources;
    return resources;
}
} // namespace

void RegisterMenuResource(unsigned id, std::vector<MenuItem> items) { Resources()[id] = std::move(items); }

const std::vector<MenuItem>* FindMenuResource(unsigned id)
{
    auto it = Resources().find(id);
    return it == Resources().end() ? nullptr : &it->second;
}

} // namespace platform
