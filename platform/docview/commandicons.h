#pragma once
// The pictures of the common tool bar buttons (new, open, save, cut, copy,
// paste, print, help, about), by name.
#include <QIcon>

namespace platform {

// The desktop theme's icon when it has one; otherwise a picture that shows
// the command. Null for an unknown name.
QIcon CommandIcon(const char* name);

} // namespace platform
