/*
 * Builds metadata properties from plain values and appends them to a property set. The typed
 * helpers end in AddTypedProperty, which creates the property, loads its bytes and moves it into
 * the set. The double and date helpers first turn their value into a fraction or a text, then go
 * through the rational and ASCII helpers. A step that fails before the append leaves the set as it
 * was.
 */
#include "propertyadders.h"

#include "gqxpropertyset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

GQXProperty* AddTypedProperty(GQXPropertySet* set, PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    if (!set)
        return nullptr;
    std::unique_ptr<GQXProperty> property(new (std::nothrow) GQXProperty);
    if (!property)
        return nullptr;
    // Init has to come first: SetFromBytes gets only a pointer and depends on the type and count
    // for the size.
    property->Init(id, type, count);
    if (property->SetFromBytes(value) != GQXProperty::kOk)
        return nullptr;
    return set->Append(std::move(property));
}

void AddLongProperty(GQXPropertySet* set, PropertyId id, uint32_t value)
{
    AddTypedProperty(set, id, PropertyLong, 1, &value);
}

void AddShortProperty(GQXPropertySet* set, PropertyId id, uint16_t value)
{
    AddTypedProperty(set, id, PropertyShort, 1, &value);
}

void AddSShortProperty(GQXPropertySet* set, PropertyId id, int16_t value)
{
    AddTypedProperty(set, id, PropertySShort, 1, &value);
}

void AddAsciiProperty(GQXPropertySet* set, PropertyId id, uint32_t count, const char* text)
{
    AddTypedProperty(set, id, PropertyAscii, count, text);
}

void AddRationalProperty(GQXPropertySet* set, PropertyId id, uint32_t numerator, uint32_t denominator)
{
    const uint32_t value[2] = {numerator, denominator};
    AddTypedProperty(set, id, PropertyRational, 1, value);
}

void AddRationalFromDouble(GQXPropertySet* set, PropertyId id, double value)
{
    auto numerator = [value](uint32_t d) {
        double n = value * d;
        return n <= 0 ? int64_t(0) : n >= 1e18 ? int64_t(1e18) : int64_t(n);
    };
    uint32_t d = 1000;
    // Each step drops one trailing zero: 2.5 goes from 2500/1000 over 250/100 to 25/10. Zero and
    // negative values end as 0/1.
    while (d > 1 && numerator(d) % 10 == 0)
        d /= 10;
    // A value beyond what a numerator holds is cut to its range, never wrapped.
    AddRationalProperty(set, id, uint32_t(std::min<int64_t>(numerator(d), 0xFFFFFFFF)), d);
}

void AddDateTimeProperty(GQXPropertySet* set, PropertyId id, int64_t t)
{
    if (t == -1)
        return;
    std::time_t time = std::time_t(t);
    std::tm parts {};
    if (!gmtime_r(&time, &parts))
        return;
    char text[20] = {};
    // Nineteen characters and the terminating zero make the 20 bytes stored below.
    if (std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec) != 19)
        return; // a year past 9999 does not fit the field
    AddAsciiProperty(set, id, 20, text);
}
