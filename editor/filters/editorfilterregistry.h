#pragma once
// The application's filters by menu command: a singly linked list of nodes
// in registration order, so the first registration of a command wins. The
// nodes do not own the filters; DeleteFilters deletes each filter once, even
// one registered under two commands.
#include "framework/app/gqxfilterregistry.h"

#include <cstdint>

class EditorFilterRegistry : public GQXFilterRegistry {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    EditorFilterRegistry() = default;
    // Frees the nodes (not the filters).
    ~EditorFilterRegistry() override;
    EditorFilterRegistry(const EditorFilterRegistry&) = delete;
    EditorFilterRegistry& operator=(const EditorFilterRegistry&) = delete;

    // Appends a node (filter may be null); 1, or 0 when its memory cannot be had.
    int Add(GQXImageFilter* filter, uint32_t nameId, uint32_t commandId, uint32_t alternateId = kNone);
    // alternate and nameId may be null; they start as false and kNone.
    GQXImageFilter* Find(unsigned commandId, bool* alternate, unsigned* nameId) override;
    void DeleteFilters() override;
    void FreeNodes() override;

private:
    struct Node {
        uint32_t commandId;
        uint32_t alternateId;
        uint32_t nameId;
        GQXImageFilter* filter;
        Node* next;
    };
    Node* head_ = nullptr;
};
