/*
 * Keeps tool bar button lists in one process-wide map by id: registering an id again replaces its
 * list, and a lookup returns a pointer into the map.
 */
#include "toolbarresource.h"

#include <map>

namespace platform {

namespace {
std::map<unsigned, std::vector<ToolBarButton>>& Resources()
{
    static std::map<unsigned, std::vector<ToolBarButton>> resources;
    return resources;
}
} // namespace

void RegisterToolBarResource(unsigned id, std::vector<ToolBarButton> buttons) { Resources()[id] = std::move(buttons); }

const std::vector<ToolBarButton>* FindToolBarResource(unsigned id)
{
    auto it = Resources().find(id);
    return it == Resources().end() ? nullptr : &it->second;
}

} // namespace platform
