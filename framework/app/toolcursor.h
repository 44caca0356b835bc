#pragma once
// Tool cursors by index (0 the arrow, 1 wait, 10 cross, 23 I-beam, 30-35 sizing,
// the others cursors of the program's own). A cursor the program does not
// supply falls back to its alternative (the id raised by 1000), then to the arrow.
#include <QCursor>

#include <optional>

constexpr unsigned kWaitCursorResource = 157;

// Registers the program's cursor for resource id.
void RegisterCursorResource(unsigned id, const QCursor& cursor);
std::optional<QCursor> FindCursorResource(unsigned id);

// Sets the tool cursor of index on the window under the mouse; returns the previous index.
int SetToolCursor(int index);
// The cursor last set by SetToolCursor.
QCursor CurrentToolCursor();
