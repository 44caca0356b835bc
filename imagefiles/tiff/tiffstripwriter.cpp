/*
 * Turns calls that deliver rows into raw strips at the end of a TIFF file, and into the tables
 * that locate them. The first WriteRows for a file binds the writer: Open reads the layout from
 * the image's tags and sizes the tables, then the file is moved to its end. Later calls write at
 * the current file position and note where the bytes went, so the file must not be moved between
 * them. Close puts the tables into the directory and unbinds.
 */
#include "tiffstripwriter.h"

#include "tifftags.h"

#include "framework/files/gqxfile.h"

#include <algorithm>
#include <limits>

namespace {

// A return of 0 from TiffGetTag is taken as an absent tag and gives the fallback.
uint32_t GetNumber(TiffFile& tiff, uint32_t kind, uint16_t tag, uint16_t index, uint32_t fallback)
{
    uint32_t value = 0;
    return TiffGetTag(tiff, kind, tag, &value, 4, index) == 0 ? fallback : value;
}

void PutU32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// fields_ is left alone, so Fields() still describes the last image after Close.
void TiffStripWriter::Release()
{
    offsets_.clear();
    byteCounts_.clear();
    bound_ = nullptr;
    tiff_.reset();
}

// Works on a local copy of the fields and stores it only at the end, so a failed Open leaves
// fields_ unchanged. tiff_ is already set by then; WriteRows clears it through Release.
bool TiffStripWriter::Open(GQXFile& file, uint32_t kind, uint16_t index)
{
    tiff_.emplace(file);
    TiffFile& tiff = *tiff_;
    TiffImageFields f;
    if (TiffGetTag(tiff, kind, TiffTagImageWidth, &f.width, 4, index) == 0 || TiffGetTag(tiff, kind, TiffTagImageLength, &f.length, 4, index) == 0 ||
        f.length == 0)
        return false;
    f.compression = static_cast<uint16_t>(GetNumber(tiff, kind, TiffTagCompression, index, 1));
    if (f.compression == TiffCompressionLZW) {
        f.predictor = static_cast<uint16_t>(GetNumber(tiff, kind, TiffTagPredictor, index, 1));
        if (f.predictor != 1 && f.predictor != 2)
            return false;
    }
    f.rowsPerStrip = GetNumber(tiff, kind, TiffTagRowsPerStrip, index, f.length);
    // 0xFFFFFFFF is TIFF's way of saying that the whole image is one strip; larger values than the
    // image are cut to the same meaning.
    if (f.rowsPerStrip == 0xFFFFFFFF || f.rowsPerStrip > f.length)
        f.rowsPerStrip = f.length;
    if (f.rowsPerStrip == 0)
        return false;
    f.samplesPerPixel = static_cast<uint16_t>(GetNumber(tiff, kind, TiffTagSamplesPerPixel, index, 1));
    uint16_t bits[4] = {1, 0, 0, 0};
    uint32_t bitsSize = TiffGetTag(tiff, kind, TiffTagBitsPerSample, bits, sizeof bits, index);
    // A file may give one depth for several samples: a single 8 with three samples becomes 8, 8,
    // 8.
    if (bitsSize != 0 && bitsSize / 2 != f.samplesPerPixel)
        bits[1] = bits[2] = bits[0];
    for (int i = 0; i < 4; ++i)
        f.bitsPerSample[i] = bits[i];
    // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The product
    // is formed in 64 bits so that the range check below sees its true size.
    uint64_t bytesPerRow = (uint64_t(f.bitsPerSample[0]) * f.samplesPerPixel * f.width + 7) / 8;
    if (bytesPerRow == 0 || bytesPerRow > std::numeric_limits<uint32_t>::max())
        return false;
    f.bytesPerRow = static_cast<uint32_t>(bytesPerRow);
    if (f.samplesPerPixel > 1)
        f.planarConfiguration = static_cast<uint16_t>(GetNumber(tiff, kind, TiffTagPlanarConfiguration, index, 1));
    // Rounds up so that a short last strip gets its entry: 100 rows at 16 a strip give 7.
    uint32_t strips = static_cast<uint32_t>((uint64_t(f.length) + f.rowsPerStrip - 1) / f.rowsPerStrip);
    offsets_.assign(strips, 0);
    byteCounts_.assign(strips, 0);
    fields_ = f;
    return true;
}

uint32_t TiffStripWriter::WriteRows(GQXFile& file, uint32_t kind, uint16_t plane, uint32_t first, uint32_t count,
                                    const uint8_t* source, uint16_t index)
{
    if (plane != 0)
        return 0;
    if (bound_ != &file) {
        Release();
        if (!Open(file, kind, index) || file.SeekToEnd() == GQXFile::kBadPosition) {
            Release();
            return 0;
        }
        bound_ = &file;
        kind_ = kind;
        index_ = index;
        nextStrip_ = 0;
    }
    const TiffImageFields& f = fields_;
    // The sum is widened because first + count could wrap in 32 bits and pass the check.
    if (first > f.length || uint64_t(first) + count > f.length)
        return 0;
    uint64_t bytes = uint64_t(count) * f.bytesPerRow;
    // Write reports its result as a signed 32-bit count, which the comparison below must be able
    // to match.
    if (bytes > INT32_MAX)
        return 0;
    bool oneStrip = f.rowsPerStrip == f.length;
    uint32_t position = bound_->Seek(1, 0);
    if (position == GQXFile::kBadPosition)
        return 0;
    const uint32_t strips = oneStrip ? 1 : (count + f.rowsPerStrip - 1) / f.rowsPerStrip;
    if (!oneStrip) {
        // Strips are numbered by nextStrip_ in the order of the calls, not from first, so callers
        // must go from top to bottom. The size check keeps the table writes below within bounds.
        if (first % f.rowsPerStrip != 0 || count == 0 || nextStrip_ + uint64_t(strips) > offsets_.size() ||
            (count % f.rowsPerStrip != 0 && first + count != f.length))
            return 0;
    } else if (first == 0) {
        // Row 0 starts the single strip; later calls only add to its byte count, which holds
        // because their rows follow directly in the file.
        offsets_[0] = position;
        byteCounts_[0] = 0;
    }
    // Only uncompressed strips are written: the program has no encoder.
    if (f.compression != TiffCompressionNone ||
        bound_->Write(source, static_cast<uint32_t>(bytes)) != static_cast<int32_t>(bytes)) {
        // Unlike the refusals above, a failed write unbinds, so the next call reads the tags again
        // and starts with empty tables.
        Release();
        return 0;
    }
    if (oneStrip) {
        byteCounts_[0] += static_cast<uint32_t>(bytes);
        return count;
    }
    const uint32_t stripBytes = f.rowsPerStrip * f.bytesPerRow;
    // With 16 rows a strip and 300 bytes a row, a closing call of 20 rows at position p gives
    // offsets p and p + 4800, and counts 4800 and 1200.
    for (uint32_t k = 0; k < strips; ++k, ++nextStrip_) {
        offsets_[nextStrip_] = position + k * stripBytes;
        byteCounts_[nextStrip_] = std::min<uint32_t>(stripBytes, static_cast<uint32_t>(bytes) - k * stripBytes);
    }
    return count;
}

int64_t TiffStripWriter::AppendArray(const std::vector<uint32_t>& values)
{
    uint32_t at = bound_->SeekToEnd();
    if (at == GQXFile::kBadPosition)
        return -1;
    std::vector<uint8_t> raw(values.size() * 4);
    // Serialised byte by byte, least significant first, whatever the order of the host.
    for (std::size_t i = 0; i < values.size(); ++i)
        PutU32(&raw[i * 4], values[i]);
    if (bound_->Write(raw.data(), static_cast<uint32_t>(raw.size())) != static_cast<int32_t>(raw.size()))
        return -1;
    return at;
}

// Replaces the whole 12-byte entry, so a field stored with another type becomes LONG. It relies on
// TiffFindEntry leaving the file just past the entry, and steps back by one entry from there.
bool TiffStripWriter::RewriteEntry(uint16_t tag, uint32_t count, uint32_t value)
{
    TiffEntry entry;
    if (!TiffFindEntry(*tiff_, kind_, tag, entry, index_))
        return false;
    uint32_t after = bound_->Seek(1, 0);
    if (after == GQXFile::kBadPosition || after < kTiffEntrySize ||
        bound_->Seek(0, static_cast<int32_t>(after - kTiffEntrySize)) != after - kTiffEntrySize)
        return false;
    uint8_t raw[kTiffEntrySize] = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8), TiffLong, 0};
    PutU32(raw + 4, count);
    PutU32(raw + 8, value);
    return bound_->Write(raw, kTiffEntrySize) == static_cast<int32_t>(kTiffEntrySize);
}

bool TiffStripWriter::Close(GQXFile& file)
{
    if (bound_ != &file)
        return false;
    bool ok = true;
    bool oneStrip = fields_.rowsPerStrip == fields_.length;
    uint32_t written = oneStrip ? 1 : nextStrip_;
    // With no strip written, the first table entry, still zero, is stored inline. It exists
    // because Open refuses an image of no rows.
    if (written == 0)
        written = 1;
    std::vector<uint32_t> offsets(offsets_.begin(), offsets_.begin() + written);
    std::vector<uint32_t> counts(byteCounts_.begin(), byteCounts_.begin() + written);
    if (written == 1) {
        // One value goes inline: a count of 1 never names an array.
        ok = RewriteEntry(TiffTagStripOffsets, 1, offsets[0]) && RewriteEntry(TiffTagStripByteCounts, 1, counts[0]);
    } else {
        // Each array is appended before its entry is rewritten, since the entry holds the array's
        // position. A failure skips the remaining writes but still reaches Release.
        int64_t offsetsAt = AppendArray(offsets);
        ok = offsetsAt >= 0 && RewriteEntry(TiffTagStripOffsets, written, static_cast<uint32_t>(offsetsAt));
        int64_t countsAt = ok ? AppendArray(counts) : -1;
        ok = ok && countsAt >= 0 && RewriteEntry(TiffTagStripByteCounts, written, static_cast<uint32_t>(countsAt));
    }
    Release();
    return ok;
}
