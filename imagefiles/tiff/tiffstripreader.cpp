/*
 * Serves rows of one TIFF image out of a file. For a file it is not bound to, ReadRows releases
 * the old state and runs Open, which walks the IFD chain, checks the fields and builds the tables;
 * it then hands the request to one of three readers. Compression and streaming_ choose the reader
 * and also what offsets_ means: strip positions, or an index that ReadStreaming fills as it goes.
 * The readers rely on the range that ReadRows has clipped, and they share the position of the
 * bound file.
 */
#include "tiffstripreader.h"

#include "tifftags.h"

#include "framework/files/gqxfile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {


// Rows of the streaming index apart.
constexpr uint32_t kIndexStep = 32;
// A decoded strip is held whole; past this a file is taken as broken rather
// than trusted with the memory.
constexpr uint64_t kMaxStripBuffer = 64u << 20;
// Compressed strips are read ahead this much at a time.
constexpr uint32_t kSpanBytes = 1u << 20;

// The first value of a numeric entry whose values sit in its value field.
bool InlineNumber(const TiffEntry& entry, uint32_t& value)
{
    if (entry.count < 1)
        return false;
    switch (entry.type) {
    case TiffByte:
        value = entry.value & 0xFF;
        return true;
    case TiffShort:
        // The first value sits in the low bits: two SHORTs of 8 make the field 0x00080008, and the
        // mask yields 8.
        value = entry.value & 0xFFFF;
        return true;
    case TiffLong:
        value = entry.value;
        return true;
    default:
        return false;
    }
}

const TiffEntry* Find(const TiffIfdImage& ifd, uint16_t tag)
{
    int i = TiffFindTagIndex(ifd, tag);
    return i < 0 ? nullptr : &ifd.entries[i];
}

// A SHORT or LONG array as 32-bit values, at most max of them; empty on failure.
std::vector<uint32_t> ReadNumbers(TiffFile& tiff, const TiffEntry& entry, uint32_t max, uint32_t fileSize)
{
    std::vector<uint32_t> values;
    if (entry.type != TiffShort && entry.type != TiffLong)
        return values;
    uint32_t count = std::min(entry.count, max);
    // The size covers the entry's full count, even when max asks for fewer values. It is checked
    // against the file size before raw is allocated, so a broken count can't ask for more memory
    // than the file's length; up to 4 bytes pass, as they fit the entry's own value field.
    uint64_t size = TiffValueSize(entry.type, entry.count);
    // Values stored in the file cannot be more than the file holds.
    if (size > 4 && size > fileSize)
        return values;
    std::vector<uint8_t> raw(static_cast<std::size_t>(size));
    if (TiffReadValueArray(tiff, entry, raw.data(), static_cast<uint32_t>(raw.size())) != size)
        return values;
    values.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (entry.type == TiffShort) {
            uint16_t v;
            std::memcpy(&v, &raw[i * 2], 2);
            values[i] = v;
        } else {
            std::memcpy(&values[i], &raw[i * 4], 4);
        }
    }
    return values;
}

// Whether an IFD is the one asked for by kind and index.
enum class Match { Yes, No, Fail };

// No lets the search go on to the next IFD, while Fail ends it. Without NewSubfileType a request
// for the full image takes the IFD as it is, and other kinds go on only if the older SubfileType
// is present.
Match Matches(const TiffIfdImage& ifd, uint32_t kind, uint16_t index)
{
    const TiffEntry* newType = Find(ifd, TiffTagNewSubfileType);
    if (newType) {
        uint32_t v = 0;
        InlineNumber(*newType, v);
        if (kind == TiffPage || kind == TiffPageCompanion || kind == TiffBand) {
            // An IFD marked 0 also serves as page or companion 1, with no look at PageNumber.
            if (v == 0 && index == 1 && kind != TiffBand)
                return Match::Yes;
            const TiffEntry* page = Find(ifd, TiffTagPageNumber);
            uint32_t number = 0;
            return v == kind && page && InlineNumber(*page, number) && number == index ? Match::Yes : Match::No;
        }
        return v == kind || (v == TiffPage && kind == TiffFullImage && index == 1) ? Match::Yes : Match::No;
    }
    if (kind == TiffFullImage)
        return Match::Yes;
    return Find(ifd, TiffTagSubfileType) ? Match::No : Match::Fail;
}

} // namespace

void TiffStripReader::Release()
{
    offsets_.clear();
    offsets_.shrink_to_fit();
    byteCounts_.clear();
    byteCounts_.shrink_to_fit();
    stripBuffer_.clear();
    stripBuffer_.shrink_to_fit();
    span_.clear();
    span_.shrink_to_fit();
    bound_ = nullptr;
    tiff_.reset();
}

TiffStripFormat TiffStripReader::Format() const
{
    return TiffStripFormat {fields_.compression, fields_.predictor, fields_.samplesPerPixel, fields_.bytesPerRow};
}

// fields_ is set only at the very end, but the tables, the strip buffer and streaming_ are written
// on the way, so the caller has to Release after false.
bool TiffStripReader::Open(GQXFile& file, uint32_t kind, uint16_t index)
{
    tiff_.emplace(file);
    TiffFile& tiff = *tiff_;
    uint32_t fileSize = file.GetSize();

    // The first IFD along the chain that matches; a chain that comes back
    // to an IFD already read has none.
    TiffIfdImage ifd;
    TiffVisitedIfds visited;
    int64_t offset = TiffNextIfdOffset(tiff, 0);
    for (;;) {
        if (offset <= 0 || !visited.FirstVisit(static_cast<uint32_t>(offset)))
            return false;
        if (TiffReadIfd(tiff, static_cast<uint32_t>(offset), ifd) == 0)
            return false;
        Match m = Matches(ifd, kind, index);
        if (m == Match::Fail)
            return false;
        if (m == Match::Yes)
            break;
        offset = TiffNextIfdOffset(tiff, static_cast<uint32_t>(offset));
    }

    TiffImageFields f;
    uint32_t v = 0;
    if (const TiffEntry* e = Find(ifd, TiffTagCompression); e && InlineNumber(*e, v))
        f.compression = static_cast<uint16_t>(v);
    const TiffEntry* width = Find(ifd, TiffTagImageWidth);
    const TiffEntry* length = Find(ifd, TiffTagImageLength);
    // A length of 0 must be refused: rowsPerStrip is capped by it, and the readers divide by
    // rowsPerStrip.
    if (!width || !length || !InlineNumber(*width, f.width) || !InlineNumber(*length, f.length) || f.length == 0)
        return false;
    if (f.compression == TiffCompressionLZW) {
        if (const TiffEntry* e = Find(ifd, TiffTagPredictor)) {
            if (!InlineNumber(*e, v) || (v != 1 && v != 2))
                return false;
            f.predictor = static_cast<uint16_t>(v);
        }
    }
    if (const TiffEntry* e = Find(ifd, TiffTagSamplesPerPixel); e && InlineNumber(*e, v))
        f.samplesPerPixel = static_cast<uint16_t>(v);
    if (const TiffEntry* e = Find(ifd, TiffTagBitsPerSample)) {
        std::vector<uint32_t> bits = ReadNumbers(tiff, *e, 8, fileSize);
        if (bits.empty())
            return false;
        for (std::size_t i = 0; i < bits.size(); ++i)
            f.bitsPerSample[i] = static_cast<uint16_t>(bits[i]);
        // A count that disagrees with samplesPerPixel spreads the first value: one 8 for three
        // samples becomes 8, 8, 8.
        if (e->count != f.samplesPerPixel)
            f.bitsPerSample[1] = f.bitsPerSample[2] = f.bitsPerSample[0];
    }
    // Rounds up to whole bytes: 1001 pixels of 1 bit take 126. Two 16-bit factors and one 32-bit
    // factor can't overflow 64 bits.
    uint64_t bytesPerRow = (uint64_t(f.bitsPerSample[0]) * f.samplesPerPixel * f.width + 7) / 8;
    if (bytesPerRow == 0 || bytesPerRow > std::numeric_limits<uint32_t>::max())
        return false;
    f.bytesPerRow = static_cast<uint32_t>(bytesPerRow);
    f.rowsPerStrip = f.length;
    if (const TiffEntry* e = Find(ifd, TiffTagRowsPerStrip)) {
        if (!InlineNumber(*e, v) || v == 0)
            return false;
        // A value above the length, such as the largest 32-bit number, means one strip; capping it
        // makes the oneStrip test below work.
        f.rowsPerStrip = std::min(v, f.length);
    }
    bool oneStrip = f.rowsPerStrip == f.length;
    if (oneStrip && f.compression == TiffCompressionLZW &&
        uint64_t(f.rowsPerStrip) * f.bytesPerRow > kTiffMaxSingleLzwStrip)
        return false;
    // A lone compressed strip is decoded row by row and can restart from a byte position alone.
    // LZW can't, since its string table is built from the codes before, so it needs the whole
    // strip in memory and gets a size limit.
    streaming_ = oneStrip && f.compression != TiffCompressionLZW && f.compression != TiffCompressionNone;
    if (f.samplesPerPixel > 1) {
        if (const TiffEntry* e = Find(ifd, TiffTagPlanarConfiguration); e && (!InlineNumber(*e, v) || v != 1))
            return false;
    }
    uint32_t fill = 0;
    if (const TiffEntry* e = Find(ifd, TiffTagFillOrder); e && InlineNumber(*e, fill))
        stream_.SetReverseBits(fill == 2);
    else
        stream_.SetReverseBits(false);

    const TiffEntry* offsets = Find(ifd, TiffTagStripOffsets);
    if (!offsets || offsets->count == 0)
        return false;
    if (streaming_) {
        std::vector<uint32_t> first = ReadNumbers(tiff, *offsets, 1, fileSize);
        if (first.empty())
            return false;
        // One slot per 32 rows, rounded up: 100 rows give 4 slots, for rows 0, 32, 64 and 96. Slot
        // 0 is the strip's start; 0 in the others means not reached yet.
        offsets_.assign((f.length + kIndexStep - 1) / kIndexStep, 0);
        offsets_[0] = first[0];
    } else {
        offsets_ = ReadNumbers(tiff, *offsets, offsets->count, fileSize);
        if (offsets_.empty())
            return false;
    }
    if (f.compression != TiffCompressionNone && !streaming_) {
        if (const TiffEntry* e = Find(ifd, TiffTagStripByteCounts)) {
            byteCounts_ = ReadNumbers(tiff, *e, static_cast<uint32_t>(offsets_.size()), fileSize);
            if (byteCounts_.empty())
                return false;
        } else if (offsets_.size() == 1) {
            byteCounts_.assign(1, static_cast<uint32_t>(
                                      std::min<uint64_t>(uint64_t(f.rowsPerStrip) * f.bytesPerRow, UINT32_MAX)));
        } else {
            return false;
        }
        uint64_t bufferSize = uint64_t(f.rowsPerStrip) * f.bytesPerRow;
        if (bufferSize > kMaxStripBuffer)
            return false;
        stripBuffer_.resize(static_cast<std::size_t>(bufferSize));
    }
    fields_ = f;
    return true;
}

uint32_t TiffStripReader::ReadRows(GQXFile& file, uint32_t kind, uint16_t plane, uint32_t first, uint32_t count,
                                   uint8_t* destination, uint32_t destinationSize, uint16_t index)
{
    if (plane != 0)
        return 0;
    if (bound_ != &file) {
        Release();
        if (!Open(file, kind, index)) {
            Release();
            return 0;
        }
        bound_ = &file;
        stream_.SetFile(&file);
        stream_.Reset();
        // A number no strip can have, so that the first ReadStrips decodes. currentRow_ is
        // likewise set past the last row, which makes the first ReadStreaming seek.
        bufferedStrip_ = static_cast<uint32_t>(offsets_.size()) + 1;
        currentRow_ = fields_.length;
        stripsDecoded_ = rowsDecoded_ = 0;
    }
    if (first > fields_.length)
        return 0;
    // first is at most the length here, so nothing wraps, and first + count stays within the image
    // for the loops in the readers.
    count = std::min(count, fields_.length - first);
    if (uint64_t(count) * fields_.bytesPerRow > destinationSize)
        return 0;
    if (count == 0) {
        currentRow_ = first;
        return 0;
    }
    bool ok = fields_.compression == TiffCompressionNone ? ReadUncompressed(first, count, destination)
              : streaming_                              ? ReadStreaming(first, count, destination)
                                                        : ReadStrips(first, count, destination);
    return ok ? count : 0;
}

bool TiffStripReader::ReadUncompressed(uint32_t first, uint32_t count, uint8_t* destination)
{
    const uint32_t rps = fields_.rowsPerStrip, bpr = fields_.bytesPerRow;
    for (uint32_t row = first; row < first + count;) {
        uint32_t strip = row / rps;
        if (strip >= offsets_.size())
            return false;
        // With 8 rows a strip, rows 5 to 14 start with a run of 3 from strip 0. If strip 1 lies
        // right behind it in the file, the loop adds its 7 rows and one read fetches all 10.
        uint32_t run = std::min(first + count - row, rps - row % rps);
        uint64_t at = uint64_t(offsets_[strip]) + uint64_t(row % rps) * bpr;
        // The strips that follow right after this one in the file join its read.
        while (row + run < first + count) {
            uint32_t next = (row + run) / rps;
            if (next >= offsets_.size() || offsets_[next] != at + uint64_t(run) * bpr)
                break;
            run += std::min(first + count - (row + run), rps);
        }
        uint64_t bytes = uint64_t(run) * bpr;
        if (at > INT32_MAX || bound_->Seek(0, static_cast<int32_t>(at)) != at)
            return false;
        if (bound_->Read(destination, static_cast<uint32_t>(bytes)) != static_cast<int32_t>(bytes))
            return false;
        destination += bytes;
        row += run;
    }
    return true;
}

bool TiffStripReader::LendStrip(uint32_t offset, uint32_t byteCount)
{
    const uint64_t spanEnd = uint64_t(spanStart_) + span_.size();
    if (offset < spanStart_ || uint64_t(offset) + byteCount > spanEnd) {
        // A strip larger than the span is read whole; the span never reaches
        // past the file's end.
        if (bound_->Seek(0, static_cast<int32_t>(offset)) != offset)
            return false;
        uint32_t size = bound_->GetSize();
        uint32_t want = std::max(byteCount, kSpanBytes);
        want = offset < size ? std::min(want, size - offset) : 0;
        span_.resize(want);
        int32_t got = want ? bound_->Read(span_.data(), want) : 0;
        span_.resize(got > 0 ? std::size_t(got) : 0);
        spanStart_ = offset;
    } else if (spanEnd > INT32_MAX || bound_->Seek(0, static_cast<int32_t>(spanEnd)) != spanEnd) {
        // A decoder that runs past the span reads on from the span's end.
        return false;
    }
    // After a full read or the seek above, the file stands at the end of the span, where the
    // stream can go on. It gets the bytes from the strip's start to the span's end, not just
    // byteCount: a span of 5000 bytes from 1000 and a strip at 3000 give 3000 bytes.
    stream_.Lend(span_.data() + (offset - spanStart_), uint32_t(spanStart_ + span_.size() - offset));
    return true;
}

bool TiffStripReader::DecodeStrip(uint32_t strip)
{
    const uint32_t rps = fields_.rowsPerStrip, bpr = fields_.bytesPerRow;
    uint32_t offset = offsets_[strip];
    if (offset > INT32_MAX)
        return false;
    stream_.Reset();
    uint32_t byteCount = strip < byteCounts_.size() ? byteCounts_[strip] : 0;
    if (!stream_.ReverseBits() && byteCount > 0) {
        if (!LendStrip(offset, byteCount))
            return false;
    } else if (bound_->Seek(0, static_cast<int32_t>(offset)) != offset) {
        return false;
    }
    uint32_t rows = rps;
    // The last strip holds the rows left over: 100 rows in strips of 32 leave 4. When nothing is
    // left over it is a full strip.
    if (strip > 0 && strip + 1 == offsets_.size() && fields_.length % rps != 0)
        rows = fields_.length % rps;
    uint32_t bytes = rows * bpr;
    if (TiffDecodeStrip(stream_, Format(), stripBuffer_.data(), bytes) < 0)
        return false;
    bufferedStrip_ = strip;
    ++stripsDecoded_;
    rowsDecoded_ += rows;
    return true;
}

bool TiffStripReader::ReadStrips(uint32_t first, uint32_t count, uint8_t* destination)
{
    const uint32_t rps = fields_.rowsPerStrip, bpr = fields_.bytesPerRow;
    for (uint32_t row = first; row < first + count;) {
        uint32_t strip = row / rps;
        if (strip >= offsets_.size())
            return false;
        // The strip decoded last stays in stripBuffer_, so calls that go down the image a few rows
        // at a time decode each strip once.
        if (strip != bufferedStrip_ && !DecodeStrip(strip))
            return false;
        uint32_t run = std::min(first + count - row, rps - row % rps);
        std::memcpy(destination, stripBuffer_.data() + std::size_t(row % rps) * bpr, std::size_t(run) * bpr);
        destination += std::size_t(run) * bpr;
        row += run;
    }
    return true;
}

bool TiffStripReader::ReadStreaming(uint32_t first, uint32_t count, uint8_t* destination)
{
    const uint32_t bpr = fields_.bytesPerRow;
    if (first != currentRow_) {
        // Back to the last indexed row at or before first.
        uint32_t k = 0;
        // Stops at the first empty slot. For row 100 with rows 32 and 64 indexed but not 96, k is
        // 2 and decoding starts at row 64, 36 rows early.
        while (k + 1 < offsets_.size() && (k + 1) * kIndexStep <= first && offsets_[k + 1] != 0)
            ++k;
        currentRow_ = k * kIndexStep;
        uint32_t at = offsets_[k];
        if (at > INT32_MAX || bound_->Seek(0, static_cast<int32_t>(at)) != at)
            return false;
        stripStart_ = at;
        stream_.Reset();
        // Only a start from the top has to get past an end of line first; an indexed position
        // already lies behind the row before it.
        if (k == 0 && fields_.compression == TiffCompressionG3 && TiffMhSkipEol(stream_) != 0)
            return false;
    }
    TiffStripFormat format = Format();
    uint8_t* out = destination;
    while (currentRow_ < first + count) {
        uint32_t r = currentRow_;
        // Must come before the decoding, while the stream still stands at row r. With stripStart_
        // 1000, 4096 bytes fetched and 3000 of them unread, the row begins at 2096.
        if (r != 0 && r % kIndexStep == 0 && r / kIndexStep < offsets_.size())
            offsets_[r / kIndexStep] = stripStart_ + stream_.Fetched() - stream_.BytesLeft();
        if (TiffDecodeStrip(stream_, format, out, bpr) < 0)
            return false;
        ++rowsDecoded_;
        // Until first is reached out stays put, so each row on the way is overwritten by the next
        // and destination needs no spare room.
        if (r >= first)
            out += bpr;
        ++currentRow_;
    }
    return true;
}

bool TiffStripReader::Close(GQXFile& file)
{
    stream_.Reset();
    if (bound_ != &file)
        return false;
    // The next ReadRows opens the file again and takes its kind and index anew.
    Release();
    return true;
}
