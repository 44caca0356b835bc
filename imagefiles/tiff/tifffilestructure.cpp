/*
 * Turns the bytes of a TIFF file into host-order entries and back, and looks up, counts and
 * rewrites IFDs through them. WalkIfds reads the header and follows the chain of IFDs, asking a
 * callback at each one whether to stop; TiffSeekIfd and TiffCountPages supply that callback, and
 * the tag calls start from TiffSeekIfd. The calls share the TiffFile: its byte order must be set
 * by TiffReadHeader before anything is decoded, and the walk leaves endOfData where TiffSetTag may
 * write. The file position is shared too, so several functions rely on where the previous one left
 * it.
 */
#include "tifffilestructure.h"

#include "gqxproperty.h"

#include "framework/files/gqxfile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool SeekTo(GQXFile& file, uint64_t position)
{
    // Offsets come from the file as unsigned 32-bit numbers but are passed on as signed ones.
    // 0x80000000 would turn negative in the cast, so positions from 2 GiB up are refused here.
    if (position > uint64_t(std::numeric_limits<int32_t>::max()))
        return false;
    return file.Seek(0, static_cast<int32_t>(position)) == position;
}

bool ReadExact(GQXFile& file, void* buffer, uint32_t count)
{
    return count == 0 || file.Read(buffer, count) == static_cast<int32_t>(count);
}

bool WriteExact(GQXFile& file, const void* buffer, uint32_t count)
{
    return count == 0 || file.Write(buffer, count) == static_cast<int32_t>(count);
}

uint32_t CurrentPosition(GQXFile& file)
{
    return file.Seek(1, 0);
}

void PutU16(TiffByteOrder order, uint8_t* out, uint16_t value)
{
    std::memcpy(out, &value, 2);
    TiffSwap(order, out, 2);
}

void PutU32(TiffByteOrder order, uint8_t* out, uint32_t value)
{
    std::memcpy(out, &value, 4);
    TiffSwap(order, out, 4);
}

// The 12 bytes of an entry as stored in a file of that order.
void EncodeEntry(TiffByteOrder order, const TiffEntry& entry, uint8_t raw[kTiffEntrySize])
{
    PutU16(order, raw, entry.tag);
    PutU16(order, raw + 2, entry.type);
    PutU32(order, raw + 4, entry.count);
    // Mirrors TiffDecodeEntry. An offset is swapped as one 32-bit number, inline values element by
    // element: a single SHORT 5 in Motorola order must become 00 05 00 00, while swapping the
    // whole field would give 00 00 00 05. A type of unknown size counts as 0 bytes and its field
    // is copied unchanged.
    if (TiffValueSize(entry.type, entry.count) > 4) {
        PutU32(order, raw + 8, entry.value);
    } else {
        std::memcpy(raw + 8, &entry.value, 4);
        TiffSwapElements(order, entry.type, raw + 8, entry.count);
    }
}

// The kind of an IFD from its first entry, and whether it counts as a page
// or a band; false when the entry cannot name a kind.
bool KindOfFirstEntry(const TiffEntry& first, uint32_t& kind, bool& page, bool& band)
{
    page = band = false;
    // A count other than 1 makes the kind unreadable whatever the tag, and WalkIfds then gives up
    // the walk.
    if (first.count != 1)
        return false;
    if (first.tag == 254) {
        if (TiffTypeSize(first.type) != 4)
            return false;
        kind = first.value;
        // The value is compared whole, not bit by bit, so 3 is neither page nor band. A full image
        // (0) takes up a page number as well: in a chain of full image then page, the page has
        // number 2.
        page = kind == 0 || kind == 2;
        band = kind == 4;
        return true;
    }
    if (first.tag == 255) {
        if (TiffTypeSize(first.type) != 2)
            return false;
        uint16_t old = static_cast<uint16_t>(first.value);
        // Maps the older tag's codes to those of tag 254: 2 becomes 1 (reduced image), 3 becomes 2
        // (page), and the rest become 0. All but the reduced image count as pages.
        kind = old == 2 ? 1 : old == 3 ? 2 : 0;
        page = old != 2;
        return true;
    }
    // An IFD that starts with some other tag is taken as a full image. Later entries are not
    // searched for 254 or 255.
    kind = 0;
    page = true;
    return true;
}

// The entries of the IFD found by TiffSeekIfd, read in one go; a truncated
// IFD gives the entries that are complete.
std::vector<TiffEntry> ReadEntries(TiffFile& tiff, uint16_t count)
{
    // The file must stand at the first entry. After a full read it stands at the next-IFD offset,
    // which TiffSetTag reads from there. The 16-bit count bounds the buffer to 65535 x 12 = 786420
    // bytes.
    std::vector<uint8_t> raw(size_t(count) * kTiffEntrySize);
    int32_t got = tiff.file->Read(raw.data(), static_cast<uint32_t>(raw.size()));
    std::vector<TiffEntry> entries;
    if (got <= 0)
        return entries;
    // The division drops a partial entry: 30 bytes give 2 entries. Callers that need the IFD whole
    // compare the size with count.
    size_t complete = size_t(got) / kTiffEntrySize;
    entries.reserve(complete);
    for (size_t i = 0; i < complete; ++i)
        entries.push_back(TiffDecodeEntry(tiff.order, raw.data() + i * kTiffEntrySize));
    return entries;
}

} // namespace

bool TiffVisitedIfds::FirstVisit(uint32_t offset)
{
    return seen_.insert(offset).second;
}

void TiffSwap(TiffByteOrder order, void* bytes, uint32_t n)
{
    if (order != TiffMotorola || n < 2)
        return;
    std::reverse(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + n);
}

void TiffSwapElements(TiffByteOrder order, uint16_t type, void* values, uint32_t count)
{
    if (order != TiffMotorola)
        return;
    uint32_t size = TiffTypeSize(type);
    // A rational is two separate 32-bit numbers. Reversing its 8 bytes as one piece would also
    // exchange numerator and denominator, whereas a DOUBLE does need all 8 reversed together.
    uint32_t piece = (type == TiffRational || type == TiffSRational) ? 4 : size;
    if (piece < 2)
        return;
    uint64_t bytes = uint64_t(size) * count;
    auto* p = static_cast<uint8_t*>(values);
    for (uint64_t at = 0; at + piece <= bytes; at += piece)
        std::reverse(p + at, p + at + piece);
}

uint16_t TiffTypeSize(uint16_t type)
{
    return static_cast<uint16_t>(PropertyElementSize(type));
}

uint64_t TiffValueSize(uint16_t type, uint32_t count)
{
    return uint64_t(TiffTypeSize(type)) * count;
}

uint16_t TiffDefaultType(uint16_t tag)
{
    // TiffSetTag asks this just for tags the IFD does not have yet; an existing entry keeps its
    // type. The 0 for an unlisted tag makes it refuse the write.
    switch (tag) {
    case 269: case 270: case 271: case 272: case 285: case 305: case 306: case 315: case 316: case 333:
        return TiffAscii;
    case 255: case 258: case 259: case 262: case 263: case 264: case 265: case 266: case 274: case 277:
    case 280: case 281: case 284: case 290: case 291: case 296: case 297: case 301: case 317: case 320:
    case 322: case 323: case 332: case 512:
        return TiffShort;
    case 254: case 256: case 257: case 278: case 279: case 288: case 289: case 292: case 293: case 324:
    case 325: case 513: case 514: case 519: case 520: case 521: case 34665:
        return TiffLong;
    case 282: case 283: case 286: case 287:
        return TiffRational;
    case 34675:
        return TiffUndefined;
    default:
        return 0;
    }
}

TiffByteOrder TiffOrderOf(const uint8_t pair[2])
{
    return pair[0] == 'I' && pair[1] == 'I' ? TiffIntel : TiffMotorola;
}

uint16_t TiffGetU16(TiffByteOrder order, const uint8_t* bytes)
{
    // Swapping a copy leaves the caller's buffer in file order, and memcpy works at any alignment.
    uint8_t b[2] = {bytes[0], bytes[1]};
    TiffSwap(order, b, 2);
    uint16_t value;
    std::memcpy(&value, b, 2);
    return value;
}

uint32_t TiffGetU32(TiffByteOrder order, const uint8_t* bytes)
{
    uint8_t b[4] = {bytes[0], bytes[1], bytes[2], bytes[3]};
    TiffSwap(order, b, 4);
    uint32_t value;
    std::memcpy(&value, b, 4);
    return value;
}

TiffEntry TiffDecodeEntry(TiffByteOrder order, const uint8_t raw[kTiffEntrySize])
{
    TiffEntry entry;
    entry.tag = TiffGetU16(order, raw);
    entry.type = TiffGetU16(order, raw + 2);
    entry.count = TiffGetU32(order, raw + 4);
    if (TiffValueSize(entry.type, entry.count) > 4) {
        entry.value = TiffGetU32(order, raw + 8);
    } else {
        uint8_t field[4];
        std::memcpy(field, raw + 8, 4);
        // At most 4 bytes are touched, as larger values took the other branch. Two Motorola SHORTs
        // 00 01 00 02 become 01 00 02 00, so the first element ends up in the low half of value.
        TiffSwapElements(order, entry.type, field, entry.count);
        std::memcpy(&entry.value, field, 4);
    }
    return entry;
}

bool TiffReadHeader(TiffFile& tiff, TiffHeader& header)
{
    uint8_t raw[kTiffHeaderSize];
    if (!SeekTo(*tiff.file, 0) || !ReadExact(*tiff.file, raw, kTiffHeaderSize))
        return false;
    // Must come before the two numbers below, which are decoded with it. The order has changed
    // even if the version is then refused, so TiffSetTag sets it again when it writes a new
    // header.
    tiff.order = TiffOrderOf(raw);
    header.byteOrder[0] = raw[0];
    header.byteOrder[1] = raw[1];
    header.version = TiffGetU16(tiff.order, raw + 2);
    header.firstIfd = TiffGetU32(tiff.order, raw + 4);
    return header.version == 42;
}

bool TiffReadEntry(TiffFile& tiff, TiffEntry& entry)
{
    uint8_t raw[kTiffEntrySize];
    if (!ReadExact(*tiff.file, raw, kTiffEntrySize))
        return false;
    entry = TiffDecodeEntry(tiff.order, raw);
    return true;
}

int64_t TiffNextIfdOffset(TiffFile& tiff, uint32_t ifdOffset)
{
    TiffHeader header;
    if (!TiffReadHeader(tiff, header))
        return -1;
    // Offset 0 can stand for "before the first IFD" because the header lies there. A result of 0
    // means the chain ends, and -1 also covers a link that cannot be read. Loops are not detected
    // here; a caller following the chain needs TiffVisitedIfds.
    if (ifdOffset == 0)
        return header.firstIfd;
    uint8_t raw[4];
    if (!SeekTo(*tiff.file, ifdOffset) || !ReadExact(*tiff.file, raw, 2))
        return -1;
    // The link follows the 2-byte count and the entries: an IFD at 8 with 10 entries has it at 8 +
    // 2 + 120 = 130. The sum is done in 64 bits so that a large offset cannot wrap.
    uint64_t link = uint64_t(ifdOffset) + 2 + uint64_t(kTiffEntrySize) * TiffGetU16(tiff.order, raw);
    if (!SeekTo(*tiff.file, link) || !ReadExact(*tiff.file, raw, 4))
        return -1;
    return TiffGetU32(tiff.order, raw);
}

uint32_t TiffReadIfd(TiffFile& tiff, uint32_t ifdOffset, TiffIfdImage& ifd)
{
    ifd.entries.clear();
    uint8_t raw[2];
    // The header is not read here, so tiff.order must already be that of the file.
    if (!SeekTo(*tiff.file, ifdOffset) || !ReadExact(*tiff.file, raw, 2))
        return 0;
    uint16_t count = TiffGetU16(tiff.order, raw);
    if (count > kTiffMaxIfdEntries)
        return 0;
    ifd.entries = ReadEntries(tiff, count);
    if (ifd.entries.size() != count) {
        ifd.entries.clear();
        return 0;
    }
    // The last 4 bytes stand for the next-IFD offset, which is counted but not read. An empty IFD
    // therefore gives 4, distinct from the 0 of a failure. The limit of 5460 entries gives 65524;
    // one more would give 65536 and pass 16 bits.
    return uint32_t(count) * kTiffEntrySize + 4;
}

uint32_t TiffReadValueArray(TiffFile& tiff, const TiffEntry& entry, void* destination, uint32_t destinationSize)
{
    uint64_t size = TiffValueSize(entry.type, entry.count);
    // Values that do not fit are refused whole, unlike in TiffGetTag, which cuts them to the
    // destination.
    if (size == 0 || size > destinationSize)
        return 0;
    if (size <= 4) {
        // The value field was converted when the entry was decoded, so swapping again would undo
        // it.
        std::memcpy(destination, &entry.value, size);
        return static_cast<uint32_t>(size);
    }
    if (!SeekTo(*tiff.file, entry.value) || !ReadExact(*tiff.file, destination, static_cast<uint32_t>(size)))
        return 0;
    TiffSwapElements(tiff.order, entry.type, destination, entry.count);
    return static_cast<uint32_t>(size);
}

int TiffFindTagIndex(const TiffIfdImage& ifd, uint16_t tag)
{
    for (size_t i = 0; i < ifd.entries.size(); ++i)
        if (ifd.entries[i].tag == tag)
            return static_cast<int>(i);
    return -1;
}

namespace {

// One IFD met along the chain, with the page and band counters that include it.
struct IfdStep {
    uint32_t offset = 0;
    uint16_t entries = 0;
    uint32_t kind = 0;
    uint16_t pages = 0;
    uint16_t bands = 0;
};

// Walks the chain from the header's first IFD, handing each IFD to visit,
// which answers true to stop there: then the result is true with the file
// at that IFD's first entry. linkPosition is where the offset of the IFD
// visited is stored. False when the header is invalid or the chain breaks,
// loops or ends first; the end-of-data position then holds the file length.
template <class Visit>
bool WalkIfds(TiffFile& tiff, uint32_t& linkPosition, Visit visit)
{
    TiffHeader header;
    if (!TiffReadHeader(tiff, header))
        return false;
    GQXFile& file = *tiff.file;
    linkPosition = 4;
    tiff.endOfData = file.SeekToEnd();
    // Lives outside the loop because its page and band counters add up from one IFD to the next.
    IfdStep step;
    uint32_t offset = header.firstIfd;
    TiffVisitedIfds visited;
    while (offset != 0 && visited.FirstVisit(offset)) {
        uint8_t raw[4];
        if (!SeekTo(file, offset) || !ReadExact(file, raw, 2))
            return false;
        step.offset = offset;
        step.entries = TiffGetU16(tiff.order, raw);
        TiffEntry first;
        if (step.entries == 0 || !TiffReadEntry(tiff, first))
            return false;
        bool page, band;
        if (!KindOfFirstEntry(first, step.kind, page, band))
            return false;
        step.pages = uint16_t(step.pages + page);
        step.bands = uint16_t(step.bands + band);
        // The callback may move the file, as the one in TiffCountPages does. So the position is
        // set afresh on a match, and the link below is computed from offset rather than taken from
        // where the file stands.
        if (visit(step))
            return SeekTo(file, uint64_t(offset) + 2);
        uint64_t link = uint64_t(offset) + 2 + uint64_t(kTiffEntrySize) * step.entries;
        if (link > std::numeric_limits<uint32_t>::max() || !SeekTo(file, link) || !ReadExact(file, raw, 4))
            return false;
        // When the chain ends, this is the place of the final zero link, which TiffSetTag
        // overwrites to append a new IFD. With no IFD at all it stays 4, the header's first-IFD
        // field.
        linkPosition = static_cast<uint32_t>(link);
        offset = TiffGetU32(tiff.order, raw);
    }
    return false;
}

} // namespace

bool TiffSeekIfd(TiffFile& tiff, uint32_t kind, uint16_t& count, uint32_t& linkPosition, uint16_t index)
{
    IfdStep match;
    bool found = WalkIfds(tiff, linkPosition, [&](const IfdStep& step) {
        bool is;
        // Pages and bands are matched by their running number. A companion does not raise the page
        // counter, so it carries the number of the page before it. For other kinds index is
        // ignored and the first IFD of that kind is taken.
        if (kind == TiffPage || kind == TiffPageCompanion)
            is = step.kind == kind && index == step.pages;
        else if (kind == TiffBand)
            is = step.kind == kind && index == step.bands;
        else
            is = step.kind == kind;
        if (is)
            match = step;
        return is;
    });
    if (!found)
        return false;
    count = match.entries;
    // Replaces the file length set by the walk with the IFD's own offset, so that TiffSetTag can
    // write over it. When nothing is found the file length stays, and a new IFD is appended.
    tiff.endOfData = match.offset;
    return true;
}

uint16_t TiffCountPages(TiffFile& tiff)
{
    uint16_t pages = 0;
    uint32_t link;
    WalkIfds(tiff, link, [&](const IfdStep& step) {
        // Bands, thumbnails and companions leave the counter as it is and are passed over. Page,
        // thumbnail, page gives 2; a full image in front takes number 1 without being kind 2, so
        // the count stops at 0.
        if (step.pages <= pages)
            return false;
        // Past the next page's number without meeting it as a page: no more.
        if (step.pages > pages + 1 || step.kind != TiffPage || pages == 0xFFFF)
            return true;
        // The walk has already read the first entry to learn the kind, so the file is 12 bytes too
        // far for ReadEntries.
        if (!SeekTo(*tiff.file, uint64_t(step.offset) + 2))
            return true;
        std::vector<TiffEntry> entries = ReadEntries(tiff, step.entries);
        auto width = std::find_if(entries.begin(), entries.end(), [](const TiffEntry& e) { return e.tag == 256; });
        if (width == entries.end() || TiffValueSize(width->type, width->count) == 0)
            return true;
        ++pages;
        return false;
    });
    return pages;
}

bool TiffFindEntry(TiffFile& tiff, uint32_t kind, uint16_t tag, TiffEntry& entry, uint16_t index)
{
    uint16_t count;
    uint32_t link;
    if (!TiffSeekIfd(tiff, kind, count, link, index))
        return false;
    // Kept because ReadEntries moves past all entries, while the caller is to be left just behind
    // the match: for the third entry, start + 36.
    uint32_t start = CurrentPosition(*tiff.file);
    std::vector<TiffEntry> entries = ReadEntries(tiff, count);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].tag == tag) {
            entry = entries[i];
            return SeekTo(*tiff.file, uint64_t(start) + (i + 1) * kTiffEntrySize);
        }
    }
    return false;
}

uint32_t TiffGetTag(TiffFile& tiff, uint32_t kind, uint16_t tag, void* destination, uint16_t destinationSize,
                    uint16_t index)
{
    TiffEntry entry;
    if (!TiffFindEntry(tiff, kind, tag, entry, index))
        return 0;
    uint64_t size = TiffValueSize(entry.type, entry.count);
    if (size == 0)
        return 0;
    if (size <= 4) {
        // Goes by size alone, so it also takes two BYTEs, and an SSHORT of -1 arrives as 65535.
        if (size == 2 && destinationSize == 4) {
            uint32_t widened = entry.value & 0xFFFF;
            std::memcpy(destination, &widened, 4);
            return 4;
        }
        uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(size), destinationSize);
        std::memcpy(destination, &entry.value, n);
        return n;
    }
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(size, destinationSize));
    GQXFile& file = *tiff.file;
    uint32_t saved = CurrentPosition(file);
    if (!SeekTo(file, entry.value) || !ReadExact(file, destination, n))
        return 0;
    // Converts complete elements only, so destinationSize should be a multiple of the type size.
    // The divisor cannot be 0, as unknown types gave size 0 and returned above.
    TiffSwapElements(tiff.order, entry.type, destination, n / TiffTypeSize(entry.type));
    // Puts the file back just after the entry, where TiffFindEntry left it.
    SeekTo(file, saved);
    return n;
}

uint32_t TiffGetTagSize(TiffFile& tiff, uint32_t kind, uint16_t tag, uint16_t index)
{
    TiffEntry entry;
    if (!TiffFindEntry(tiff, kind, tag, entry, index))
        return 0;
    // Clamped rather than cut to 32 bits: 0xFFFFFFFF SHORTs give 0xFFFFFFFF, not a small wrapped
    // number.
    return static_cast<uint32_t>(std::min<uint64_t>(TiffValueSize(entry.type, entry.count),
                                                    std::numeric_limits<uint32_t>::max()));
}

bool TiffSetTag(TiffFile& tiff, uint32_t kind, uint16_t tag, const void* data, uint32_t byteCount, uint16_t index)
{
    GQXFile& file = *tiff.file;
    TiffHeader header;
    if (!TiffReadHeader(tiff, header)) {
        // The zero first-IFD offset makes the chain empty, so the walk below finds nothing and
        // leaves link at 4 and endOfData at the file length. In a new file, setting tag 256 for
        // kind 0 then puts an IFD of 4 entries (54 bytes) at 8.
        static constexpr uint8_t kNewHeader[kTiffHeaderSize] = {'I', 'I', 42, 0, 0, 0, 0, 0};
        if (!SeekTo(file, 0) || !WriteExact(file, kNewHeader, kTiffHeaderSize))
            return false;
        tiff.order = TiffIntel;
    }

    uint16_t count = 0;
    uint32_t link = 4;
    uint32_t next = 0;
    std::vector<TiffEntry> entries;
    if (TiffSeekIfd(tiff, kind, count, link, index)) {
        uint32_t at = tiff.endOfData;
        entries = ReadEntries(tiff, count);
        // Rewriting a partly read IFD would lose the entries that are missing.
        if (entries.size() != count)
            return false;
        // The rewritten IFD keeps the rest of the chain after it.
        uint8_t raw[4];
        // ReadEntries left the file at this link. If its 4 bytes are missing, next stays 0 and the
        // chain ends with this IFD.
        if (ReadExact(file, raw, 4))
            next = TiffGetU32(tiff.order, raw);
        // Only the file's last IFD is rewritten where it stands; one that has
        // strips or later IFDs after it moves to the end, over nothing.
        uint32_t end = file.SeekToEnd();
        // An IFD at 8 with 4 entries ends at 62. In a file of 62 bytes it stays at 8; in one of
        // 100 bytes it moves to 100.
        if (uint64_t(at) + 2 + uint64_t(kTiffEntrySize) * count + 4 < end)
            tiff.endOfData = end;
    } else {
        // Tag 254 must come first, since KindOfFirstEntry looks nowhere else. Tags 273 and 279
        // start with count 0.
        entries = {{254, TiffLong, 1, kind}, {273, TiffLong, 0, 0}, {279, TiffLong, 0, 0}};
        // Tag 297 records the index, but TiffSeekIfd goes by the counters along the chain and does
        // not read it.
        if (kind == TiffPage || kind == TiffPageCompanion || kind == TiffBand)
            entries.push_back({297, TiffShort, 1, index});
    }

    // For these two tags data is ignored and their entries stay as they are. The IFD is still
    // written, so such a call creates it when it does not exist.
    if (tag != 273 && tag != 279) {
        auto at = std::find_if(entries.begin(), entries.end(), [tag](const TiffEntry& e) { return e.tag == tag; });
        bool present = at != entries.end();
        uint16_t type = present ? at->type : TiffDefaultType(tag);
        uint16_t size = TiffTypeSize(type);
        if (size == 0 || (!present && entries.size() >= kTiffMaxIfdEntries))
            return false;
        // The division drops a trailing partial element: 5 bytes for a SHORT tag give count 2, and
        // 4 bytes are stored.
        TiffEntry entry{tag, type, byteCount / size, 0};
        uint32_t valueBytes = entry.count * size;
        if (valueBytes <= 4) {
            // Stays in host order, with unused bytes 0 from the line above; EncodeEntry converts
            // it later.
            std::memcpy(&entry.value, data, valueBytes);
        } else {
            // With type and count unchanged the old space fits exactly and is reused. Otherwise
            // the values go to the end of data and push the IFD behind them: for an IFD at 8, a
            // 20-byte string takes 8 to 27 and the IFD goes to 28. Overwriting the old IFD is
            // possible because its entries and link are already in memory.
            bool inPlace = present && at->count == entry.count;
            entry.value = inPlace ? at->value : tiff.endOfData;
            // A copy, since data belongs to the caller and must stay in host order.
            std::vector<uint8_t> values(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + valueBytes);
            TiffSwapElements(tiff.order, type, values.data(), entry.count);
            if (!SeekTo(file, entry.value) || !WriteExact(file, values.data(), valueBytes))
                return false;
            if (!inPlace)
                tiff.endOfData += valueBytes;
        }
        // A new entry goes before the first higher tag, which keeps ascending entries ascending,
        // as TIFF requires. No tag below 254 has a default type, so a leading 254 stays first.
        if (present)
            *at = entry;
        else
            entries.insert(std::find_if(entries.begin(), entries.end(), [tag](const TiffEntry& e) { return e.tag > tag; }),
                           entry);
    }

    // The IFD goes at the end of data and is linked from where the walk left off.
    std::vector<uint8_t> ifd(2 + entries.size() * kTiffEntrySize + 4, 0);
    PutU16(tiff.order, ifd.data(), static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        EncodeEntry(tiff.order, entries[i], ifd.data() + 2 + i * kTiffEntrySize);
    PutU32(tiff.order, ifd.data() + ifd.size() - 4, next);
    if (!SeekTo(file, tiff.endOfData) || !WriteExact(file, ifd.data(), static_cast<uint32_t>(ifd.size())))
        return false;
    // The link is written last: when the IFD has moved, the chain leads to the old one until the
    // new one is complete.
    uint8_t linkBytes[4];
    PutU32(tiff.order, linkBytes, tiff.endOfData);
    return SeekTo(file, link) && WriteExact(file, linkBytes, 4);
}
