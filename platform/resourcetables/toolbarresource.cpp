/*
 * Moves button lists into the shared registry; registering an id again invalidates pointers to its
 * earlier buttons.
 */
#include "toolbarresource.h"

#include "resourcestore.h"

namespace platform {

void RegisterToolBarResource(unsigned id, std::vector<ToolBarButton> buttons)
{
    ResourceRegistry<ToolBarButton>::Register(id, std::move(buttons));
}

const std::vector<ToolBarButton>* FindToolBarResource(unsigned id)
{
    return ResourceRegistry<ToolBarButton>::Find(id);
}

} // namespace platform
