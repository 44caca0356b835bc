#pragma once
// The picture editor's filters, one of each under its menu command, in the
// order of lookup.
class EditorFilterRegistry;

// False when a node cannot be added (registration stops there); a filter
// that cannot be made leaves its command without one.
bool RegisterEditorFilters(EditorFilterRegistry& registry);
