/*
 * Builds the resource path from the id: 1254 gives ":/uplinker/icons/1254.xpm".
 */
#include "uplinkericons.h"

QIcon UplinkerIcon(unsigned id) { return QIcon(QStringLiteral(":/uplinker/icons/%1.xpm").arg(id)); }
