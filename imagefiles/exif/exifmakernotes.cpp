// Maker notes: the Kestrin, Sanyo and Agfa notes read from the Exif IFD's
// MakerNote value. Each is a 6-byte signature, a 16-bit version and an IFD
// in the block's byte order whose offsets count from the block's header.
#include "gqxexifimagedocfile.h"

#include "exifsource.h"
#include "gqxpropertyset.h"
#include "propertyids.h"

#include <cstring>
#include <new>

namespace {

constexpr uint8_t kKestrinSignature[6] = {'K', 'E', 'S', 'T', 'R', 0};
constexpr uint8_t kSanyoSignature[6] = {'S', 'A', 'N', 'Y', 'O', 0};
constexpr uint8_t kAgfaSignature[6] = {'A', 'G', 'F', 'A', ' ', 0};
// The value of the maker mark an Agfa note leaves.
constexpr uint16_t kAgfaMark = 3;
// Signature, version and entry count.
constexpr uint32_t kNoteHeaderSize = 10;

} // namespace

int GQXExifImageDocFile::ReadMakerNote(uint16_t type, uint32_t count, uint32_t offset, GQXPropertySet* set)
{
    if (type != PropertyUndefined)
        return SetStatus(ImageErrorBadMetadata);
    if (count < kNoteHeaderSize)
        return 0;
    uint8_t signature[6];
    if (!source_->Read(offset, signature, 6))
        return SetStatus(ImageErrorBadMetadata);
    int kind;
    if (std::memcmp(signature, kKestrinSignature, 6) == 0) {
        kind = kIfdKestrinNote;
        set->SetGroup(3);
    } else if (std::memcmp(signature, kSanyoSignature, 6) == 0) {
        kind = kIfdSanyoNote;
        set->SetGroup(3);
    } else if (std::memcmp(signature, kAgfaSignature, 6) == 0) {
        kind = kIfdAgfaNote;
        if (auto* mark = new (std::nothrow) GQXProperty()) {
            mark->Init(PropId::kMakerMark, PropertyShort, 1);
            mark->SetShort(kAgfaMark);
            mark->AppendTo(set);
            PublishProperty(*mark);
        }
        set->SetGroup(6);
    } else {
        return 0;
    }
    uint8_t header[4];
    if (!source_->Holds(uint64_t(offset) + 6, 4) || !source_->Read(offset + 6, header, 4))
        return SetStatus(ImageErrorBadMetadata);
    uint16_t entries = TiffGetU16(order_, header + 2);
    uint16_t lastTag = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        uint64_t at = uint64_t(offset) + kNoteHeaderSize + uint64_t(kTiffEntrySize) * i;
        if (!source_->Holds(at, kTiffEntrySize))
            return SetStatus(ImageErrorBadMetadata);
        GQXProperty* stored;
        if (int result = ReadEntry(kind, uint32_t(at), lastTag, set, stored))
            return result;
    }
    return 0;
}
