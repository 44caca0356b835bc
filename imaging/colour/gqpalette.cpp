/*
 * Owns a colour table and an optional inverse map, two separate buffers that the destructor
 * releases. Constructors cannot report a failed allocation, so they leave count_ at 0, and Make
 * and Duplicate turn that into null by comparing counts. BuildInverseMap derives the map from the
 * current entries, so it has to run again after colours change.
 */
#include "gqpalette.h"

#include "platform/system/memory.h"

#include <cstring>
#include <new>

GQPalette::GQPalette(int count)
{
    if (count <= 0)
        return;
    entries_ = static_cast<GQColour*>(platform::AllocateZeroed(sizeof(GQColour) * count));
    if (entries_)
        count_ = static_cast<int16_t>(count);
}

GQPalette::GQPalette(const GQPalette& other) : GQPalette(other.count_)
{
    if (entries_)
        std::memcpy(entries_, other.entries_, sizeof(GQColour) * count_);
}

GQPalette::~GQPalette()
{
    platform::Release(entries_);
    platform::Release(inverseMap_);
}

GQPalette* GQPalette::Make(int count)
{
    auto* palette = new (std::nothrow) GQPalette(count);
    // The comparison also rejects a count that int16_t cannot hold: 40000 is stored as -25536,
    // which differs. A count of 0 or less passes as an empty palette.
    if (palette && palette->count_ != count && count > 0) {
        delete palette;
        return nullptr;
    }
    return palette;
}

GQPalette* GQPalette::Duplicate(const GQPalette* palette)
{
    if (!palette)
        return nullptr;
    auto* copy = new (std::nothrow) GQPalette(*palette);
    if (copy && copy->count_ != palette->count_) {
        delete copy;
        return nullptr;
    }
    return copy;
}

const GQColour& GQPalette::Entry(int index) const
{
    // The shared black gives the returned reference something that outlives the call.
    static const GQColour black;
    return index >= 0 && index < count_ ? entries_[index] : black;
}

void GQPalette::SetEntry(int index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (index >= 0 && index < count_)
        entries_[index] = GQColour{red, green, blue};
}

bool GQPalette::operator==(const GQPalette& other) const
{
    if (count_ != other.count_)
        return false;
    for (int i = 0; i < count_; ++i) {
        const GQColour& a = entries_[i];
        const GQColour& b = other.entries_[i];
        if (a.red != b.red || a.green != b.green || a.blue != b.blue)
            return false;
    }
    return true;
}

int GQPalette::BuildInverseMap()
{
    if (!inverseMap_)
        inverseMap_ = static_cast<uint8_t*>(platform::Allocate(InverseMapSize));
    if (!inverseMap_)
        return 0;
    // Five bits per channel give 32 * 32 * 32 = 32768 cells, exactly InverseMapSize.
    BuildInverseColourMap(inverseMap_, 5, entries_, count_);
    return 1;
}
