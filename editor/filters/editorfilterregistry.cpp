/*
 * Links menu commands to filters in a list that Add grows at its tail and Find scans from its
 * head. Nodes come from the platform allocator while filters are destroyed with delete, so the two
 * are freed separately. DeleteFilters has to run before FreeNodes, because it reaches the filters
 * through the nodes.
 */
#include "editorfilterregistry.h"

#include "gqximagefilter.h"

#include "platform/system/memory.h"

EditorFilterRegistry::~EditorFilterRegistry() { FreeNodes(); }

int EditorFilterRegistry::Add(GQXImageFilter* filter, uint32_t nameId, uint32_t commandId, uint32_t alternateId)
{
    auto* node = static_cast<Node*>(platform::Allocate(sizeof(Node)));
    if (!node)
        return 0;
    *node = Node{commandId, alternateId, nameId, filter, nullptr};
    Node** tail = &head_;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
    return 1;
}

GQXImageFilter* EditorFilterRegistry::Find(unsigned commandId, bool* alternate, unsigned* nameId)
{
    if (alternate)
        *alternate = false;
    if (nameId)
        *nameId = kNone;
    for (Node* node = head_; node; node = node->next) {
        if (node->commandId != commandId && node->alternateId != commandId)
            continue;
        // True only for a match on the second id; a command equal to both ids counts as the
        // primary one.
        if (alternate)
            *alternate = node->commandId != commandId;
        if (nameId)
            *nameId = node->nameId;
        return node->filter;
    }
    return nullptr;
}

void EditorFilterRegistry::DeleteFilters()
{
    for (Node* node = head_; node; node = node->next) {
        // Clearing later nodes that share this filter means the walk meets null there, and
        // deleting null does nothing.
        for (Node* later = node->next; later; later = later->next)
            if (later->filter == node->filter)
                later->filter = nullptr;
        delete node->filter;
        node->filter = nullptr;
    }
}

void EditorFilterRegistry::FreeNodes()
{
    while (head_) {
        Node* next = head_->next;
        platform::Release(head_);
        head_ = next;
    }
}
