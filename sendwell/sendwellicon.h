#pragma once
// The control's icon (an upward arrow over a tray), drawn rather than stored.
#include <QPixmap>

QPixmap SendwellIcon(int size);
