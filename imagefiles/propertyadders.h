#pragma once
// Small helpers that append one typed value to a property set. A value
// that cannot be stored (no memory, a type or count that holds nothing) is
// simply not added: callers fill sets from untrusted segments and go on.
#include "gqxproperty.h"

#include <cstdint>

class GQXPropertySet;

// value points at one element of an inline kind, or at all the bytes.
// The property added, or null.
GQXProperty* AddTypedProperty(GQXPropertySet* set, PropertyId id, uint16_t type, uint32_t count, const void* value);
void AddLongProperty(GQXPropertySet* set, PropertyId id, uint32_t value);
void AddShortProperty(GQXPropertySet* set, PropertyId id, uint16_t value);
void AddSShortProperty(GQXPropertySet* set, PropertyId id, int16_t value);
// count includes the terminating zero when the text has one.
void AddAsciiProperty(GQXPropertySet* set, PropertyId id, uint32_t count, const char* text);
void AddRationalProperty(GQXPropertySet* set, PropertyId id, uint32_t numerator, uint32_t denominator);
// The shortest denominator of 1000, 100, 10, 1 that keeps three decimals:
// 2.8 gives 28/10, 4.0 gives 4/1, 3.125 gives 3125/1000.
void AddRationalFromDouble(GQXPropertySet* set, PropertyId id, double value);
// The UTC calendar time of t as "YYYY:MM:DD hh:mm:ss" (ASCII, 20 bytes);
// nothing for -1 or a time the calendar cannot hold.
void AddDateTimeProperty(GQXPropertySet* set, PropertyId id, int64_t t);
