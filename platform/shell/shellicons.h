#pragma once
// The shell items' small icons: the style's own stand-ins for the system image list.
#include "shellnamespace.h"

#include <QIcon>

namespace platform {

QIcon ShellIconImage(ShellIcon icon);

} // namespace platform
