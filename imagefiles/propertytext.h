#pragma once
// The texts shown for metadata: any value by its field type, and the known
// TIFF, Exif and maker-note properties as names, exposure fractions and texts.
#include "framework/text/gqstring.h"

class GQXProperty;

// The value by its type: BYTE "%2x", SHORT and LONG "%u", RATIONAL "%u/%u",
// signed "%i" and "%i/%i", FLOAT and DOUBLE "%g", joined by ", "; ASCII and
// UNDEFINED as text.
void FormatPropertyValue(const GQXProperty& property, GQString& out);
// The display text: a name from the string table for known codes, the
// exposure time as a fraction of a second, texts as texts, else the value.
void FormatPropertyText(const GQXProperty& property, GQString& out);
// True for ASCII with a readable buffer: its text up to the first NUL.
bool GetAsciiText(const GQXProperty& property, GQString& out);
// True for one SHORT with a value.
bool GetShortValue(const GQXProperty& property, uint16_t& out);
