/*
 * Turns the current table's text into a QString, with null becoming empty.
 */
#include "resourcetext.h"

#include "resourcestrings.h"

namespace platform {

QString ResourceText(unsigned id)
{
    const char* text = LoadResourceString(id);
    return QString::fromUtf8(text ? text : "");
}

} // namespace platform
