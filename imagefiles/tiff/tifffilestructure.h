#pragma once
// The tag level of our TIFF library: the 8-byte header, byte order, IFD
// entries, finding an IFD by its subfile kind and index, reading single tag
// values and writing or replacing single tags. The strip level and the
// codecs build on it, and so do the Exif reader and writer, which share the
// entry layout, the field-type sizes and the byte-order conversion.
//
// Every call works on a TiffFile: the file object, the byte order read from
// its header and the writer's end-of-data position. Each operation has its
// own, so a TIFF read on the preview worker and an Exif read on the UI
// thread never share a byte order. Results are FALSE/0 on any failure.
#include <bit>
#include <cstdint>
#include <unordered_set>
#include <vector>

class GQXFile;

// Values handed in and out are in host order; the file's order is converted.
static_assert(std::endian::native == std::endian::little, "host order is assumed to be Intel order");

enum TiffByteOrder : uint16_t {
    TiffIntel = 0,    // "II", little-endian
    TiffMotorola = 1, // any other pair, big-endian
};

// The codes of PropertyType, the metadata's field types.
enum TiffFieldType : uint16_t {
    TiffByte = 1,
    TiffAscii = 2,
    TiffShort = 3,
    TiffLong = 4,
    TiffRational = 5,
    TiffSByte = 6,
    TiffUndefined = 7,
    TiffSShort = 8,
    TiffSLong = 9,
    TiffSRational = 10,
    TiffFloat = 11,
    TiffDouble = 12,
};

// What an IFD holds, from its NewSubfileType or SubfileType tag.
enum TiffSubfileKind : uint32_t {
    TiffFullImage = 0,
    TiffReducedImage = 1, // a thumbnail
    TiffPage = 2,         // indexed from 1
    TiffBand = 4,         // an additional band of the image's size, indexed from 1
    TiffPageCompanion = 0x8001,
};

inline constexpr uint32_t kTiffHeaderSize = 8;
inline constexpr uint32_t kTiffEntrySize = 12;
// The IFD image is counted in 16 bits, so larger IFDs are refused.
inline constexpr uint32_t kTiffMaxIfdEntries = 5460;

// One file and the state a TIFF operation keeps on it. The file object is
// the caller's; it must be open.
struct TiffFile {
    explicit TiffFile(GQXFile& f) : file(&f) {}
    GQXFile* file;
    TiffByteOrder order = TiffIntel;
    // Where the writer puts the next out-of-line value or rewritten IFD.
    uint32_t endOfData = 0;
};

// The header with version and first IFD offset in host order.
struct TiffHeader {
    uint8_t byteOrder[2] = {0, 0};
    uint16_t version = 0;
    uint32_t firstIfd = 0;
};

// One IFD entry in host order. The value field holds the values themselves
// when count x type size is at most 4 (left-justified, each element in host
// order, unused bytes 0), else the file offset of the values.
struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
};

// An IFD read whole, entries in file order.
struct TiffIfdImage {
    std::vector<TiffEntry> entries;
    uint16_t Count() const { return static_cast<uint16_t>(entries.size()); }
};

// Ends a walk along next-IFD offsets that comes back to an IFD already seen.
class TiffVisitedIfds {
public:
    // False when offset was visited before (the chain loops).
    bool FirstVisit(uint32_t offset);

private:
    std::unordered_set<uint32_t> seen_; // a file may chain a hundred thousand IFDs
};

// Reverses n bytes in place for Motorola order; nothing for Intel.
void TiffSwap(TiffByteOrder order, void* bytes, uint32_t n);
// Converts count elements of a field type in place (RATIONAL and SRATIONAL
// as two 4-byte halves); one-byte types and unknown types stay as they are.
void TiffSwapElements(TiffByteOrder order, uint16_t type, void* values, uint32_t count);
// Bytes of one element; 0 for types outside 1..12.
uint16_t TiffTypeSize(uint16_t type);
// count x type size in 64 bits, so a count from a file can never wrap.
uint64_t TiffValueSize(uint16_t type, uint32_t count);
// The type the writer gives a new entry of tag; 0 when it has none.
uint16_t TiffDefaultType(uint16_t tag);
// "II" gives Intel, anything else Motorola.
TiffByteOrder TiffOrderOf(const uint8_t pair[2]);
// Converts 12 entry bytes as stored in a file of that order.
TiffEntry TiffDecodeEntry(TiffByteOrder order, const uint8_t raw[kTiffEntrySize]);
// A 16- or 32-bit number stored in that order.
uint16_t TiffGetU16(TiffByteOrder order, const uint8_t* bytes);
uint32_t TiffGetU32(TiffByteOrder order, const uint8_t* bytes);

// Seeks to 0 and reads the header, setting the file's byte order; true when
// the version is 42. A failed seek or short read leaves the order untouched.
bool TiffReadHeader(TiffFile& tiff, TiffHeader& header);
// Reads and converts the 12-byte entry at the current position.
bool TiffReadEntry(TiffFile& tiff, TiffEntry& entry);
// -1 when the header is invalid; the header's first IFD offset for
// ifdOffset 0, else the next-IFD offset stored after that IFD's entries.
int64_t TiffNextIfdOffset(TiffFile& tiff, uint32_t ifdOffset);
// Reads a whole IFD; count x 12 + 4, or 0 when it cannot be read whole or
// holds more than kTiffMaxIfdEntries entries.
uint32_t TiffReadIfd(TiffFile& tiff, uint32_t ifdOffset, TiffIfdImage& ifd);
// Reads the entry's count x type size bytes from its offset (or its value
// field when they fit in 4) into destination, converted to host order; the
// bytes read, 0 on a short read or when they pass destinationSize.
uint32_t TiffReadValueArray(TiffFile& tiff, const TiffEntry& entry, void* destination, uint32_t destinationSize);
// Index of the first entry with tag, -1 when none.
int TiffFindTagIndex(const TiffIfdImage& ifd, uint16_t tag);
// Finds the IFD of kind (and index, for pages and bands) along the chain,
// leaving the file at its first entry with its entry count; linkPosition is
// where the offset of the IFD found (or of a new last IFD) is stored.
bool TiffSeekIfd(TiffFile& tiff, uint32_t kind, uint16_t& count, uint32_t& linkPosition, uint16_t index);
// The pages 1, 2, ... in a row that have a page IFD (kind 2) with an
// ImageWidth, counted in one walk along the chain.
uint16_t TiffCountPages(TiffFile& tiff);
// The first entry with tag in that IFD; the file is left just after it.
bool TiffFindEntry(TiffFile& tiff, uint32_t kind, uint16_t tag, TiffEntry& entry, uint16_t index);
// The tag's values in host order, at most destinationSize bytes; a 2-byte
// value asked into 4 bytes is zero-extended. Bytes stored, 0 when absent.
uint32_t TiffGetTag(TiffFile& tiff, uint32_t kind, uint16_t tag, void* destination, uint16_t destinationSize,
                    uint16_t index);
// count x type size of the tag's values, 0 when absent.
uint32_t TiffGetTagSize(TiffFile& tiff, uint32_t kind, uint16_t tag, uint16_t index);
// Writes or replaces one tag (data in host order) in the IFD of kind and
// index, creating the header and the IFD as needed; the IFD is rewritten at
// the end of data, its values before it, keeping its link to the next IFD.
// The file's last IFD is rewritten where it stands; any other moves to the
// end of the file.
bool TiffSetTag(TiffFile& tiff, uint32_t kind, uint16_t tag, const void* data, uint32_t byteCount, uint16_t index);
