#pragma once
// Settings texts are UTF-8 byte strings; windows show QStrings.
#include "framework/text/gqstring.h"

#include <QString>

inline QString ToQString(const GQString& text) { return QString::fromUtf8(text.CStr()); }
inline GQString ToGQString(const QString& text) { return GQString(text.toUtf8().constData()); }
