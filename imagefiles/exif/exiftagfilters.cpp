// Which tags each kind of IFD keeps when read and writes.
#include "gqxexifimagedocfile.h"

namespace {

struct TagRange {
    uint16_t first, last;
};

template <size_t N>
bool InRanges(const TagRange (&ranges)[N], uint16_t tag)
{
    for (const TagRange& r : ranges)
        if (tag >= r.first && tag <= r.last)
            return true;
    return false;
}

// Baseline and extension TIFF tags of IFD0 and IFD1, and the Exif IFD
// pointer; not the GPS IFD pointer.
constexpr TagRange kTiffTags[] = {
    {0x00FE, 0x0103}, {0x0106, 0x010A}, {0x010D, 0x0112}, {0x0115, 0x0125}, {0x0128, 0x0129},
    {0x012D, 0x012D}, {0x0131, 0x0132}, {0x013B, 0x0145}, {0x014C, 0x014E}, {0x0150, 0x0156},
    {0x0200, 0x0203}, {0x0205, 0x0209}, {0x0211, 0x0214}, {0x8298, 0x8298}, {0x8769, 0x8769},
};

// The Exif IFD's tags of Exif 2.1.
constexpr TagRange kExifTags[] = {
    {0x829A, 0x829A}, {0x829D, 0x829D}, {0x8822, 0x8822}, {0x8824, 0x8824}, {0x8827, 0x8828},
    {0x9000, 0x9000}, {0x9003, 0x9004}, {0x9101, 0x9102}, {0x9201, 0x920A}, {0x927C, 0x927C},
    {0x9286, 0x9286}, {0x9290, 0x9292}, {0xA000, 0xA005}, {0xA20B, 0xA20C}, {0xA20E, 0xA210},
    {0xA214, 0xA215}, {0xA217, 0xA217}, {0xA300, 0xA302},
};

} // namespace

bool GQXExifImageDocFile::IsTiffTag(uint16_t tag)
{
    return InRanges(kTiffTags, tag);
}

bool GQXExifImageDocFile::IsExifTag(uint16_t tag)
{
    return InRanges(kExifTags, tag);
}

bool GQXExifImageDocFile::IsInteropTag(uint16_t tag)
{
    return tag == 0x0001 || tag == 0x0002;
}

bool GQXExifImageDocFile::IsKestrinNoteTag(uint16_t tag)
{
    return (tag >= 0x0200 && tag <= 0x0209) || tag == 0x0F00;
}

bool GQXExifImageDocFile::IsSanyoNoteTag(uint16_t tag)
{
    return IsKestrinNoteTag(tag);
}

bool GQXExifImageDocFile::IsAgfaNoteTag(uint16_t tag)
{
    return tag == 0x0201;
}
