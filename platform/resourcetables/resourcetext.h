#pragma once
// The text of a string-table id for a window: UTF-8 into a QString, empty when
// the table has no such entry.
#include <QString>

namespace platform {

QString ResourceText(unsigned id);

} // namespace platform
