// Writing a picture as one uncompressed TIFF image in Intel order, with a
// fixed set of tags and strips of about 32 KB.
#include "gqxexifimagedocfile.h"
#include "gqxproperty.h"
#include "gqxpropertyset.h"
#include "gqxtiffimagedocfile.h"
#include "propertyids.h"
#include "storedcomment.h"
#include "tifffilestructure.h"
#include "tiffstripwriter.h"
#include "tifftags.h"

#include "framework/app/errorbox.h"
#include "framework/files/gqxfile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Target size of a strip; BeginBandWrite derives the rows per strip from it.
constexpr uint32_t kStripBytes = 32768;

} // namespace

int GQXTiffImageDocFile::GetWritableMode(uint32_t mode, uint32_t& out) const
{
    // Exif TIFF files hold Gray and RGB only, as the picture document file's default says.
    return exifFlag_ ? GQXImageDocFile::GetWritableMode(mode, out) : GQXOldImageDocFile::GetWritableMode(mode, out);
}

// Takes the codec lock, which stays held until EndWrite, and sets up the picture as a single band.
int16_t GQXTiffImageDocFile::BeginWrite(RowBandHeader& header)
{
    lock_.lock();
    header.bandCount = 1;
    header.bands[0] = header.main;
    header.bandFlags[0] = header.main.bitsPerPixel == 24 ? kBandChannelsRGB : 1;
    return 0;
}

// Sets the tags and prepares an empty strip buffer; the pixel rows follow through WriteBandRows.
// With exifFlag_ set, the Exif document writes the head instead.
int16_t GQXTiffImageDocFile::BeginBandWrite(RowBandHeader& header)
{
    if (!header.file)
        return kTiffCannotWrite;
    if (exifFlag_)
        return BeginExifBandWrite(header);
    subfileKind_ = TiffFullImage;
    subfileIndex_ = 0;
    TiffFile tiff(*header.file);
    const BandDescriptor& main = header.main;
    auto set = [&](uint16_t tag, const void* data, uint32_t bytes) {
        return TiffSetTag(tiff, subfileKind_, tag, data, bytes, subfileIndex_);
    };
    auto setShort = [&](uint16_t tag, uint16_t value) { return set(tag, &value, 2); };
    // A missing or empty property counts as success, so it does not break the chain of tag writes
    // below.
    auto setProperty = [&](uint16_t tag, PropertyId id) {
        const GQXProperty* p = GetProperty(id);
        const uint8_t* bytes = nullptr;
        if (!p || p->GetBuffer(bytes) != 0 || !bytes || p->GetByteSize() == 0)
            return true;
        return set(tag, bytes, p->GetByteSize());
    };
    uint32_t width = uint16_t(main.width), height = uint16_t(main.height);
    uint32_t xres[2] = {main.xResolution, 1}, yres[2] = {main.yResolution, 1};
    uint16_t samples = main.bitsPerPixel == 24 ? 3 : 1;
    uint16_t bits[3] = {8, 8, 8};
    if (main.bitsPerPixel == 1)
        bits[0] = 1;
    // The text gets its closing zero and is padded to an even length: 3 characters take 4 bytes, 4
    // take 6.
    std::string caption = GetMessageCaption();
    std::vector<char> software(caption.begin(), caption.end());
    software.push_back(0);
    if (software.size() % 2)
        software.push_back(0);
    uint16_t photometric = main.bitsPerPixel == 24 ? 2 : main.kind == 2 ? 3 : 1;
    int32_t bytesPerRow = main.bytesPerRow;
    // At 3000 bytes a row this gives 10 rows. A row longer than 32768 bytes would give 0 and is
    // raised to 1, and a small picture gets one strip of its full height. The inner max keeps the
    // upper bound from falling below the lower one when height is 0.
    uint32_t rowsPerStrip = std::clamp<uint32_t>(bytesPerRow > 0 ? kStripBytes / uint32_t(bytesPerRow) : 1, 1,
                                                 std::max<uint32_t>(height, 1));

    bool ok = set(TiffTagImageWidth, &width, 4) && set(TiffTagImageLength, &height, 4) && set(TiffTagXResolution, xres, 8) && set(TiffTagYResolution, yres, 8) &&
              setShort(TiffTagResolutionUnit, 2) && setShort(TiffTagSamplesPerPixel, samples) && set(TiffTagBitsPerSample, bits, samples * 2u) &&
              set(TiffTagSoftware, software.data(), uint32_t(software.size())) && setShort(TiffTagCompression, 1) &&
              setProperty(TiffTagImageDescription, 0x1010E) && setProperty(TiffTagMake, 0x1010F) && setProperty(TiffTagModel, 0x10110) &&
              setShort(TiffTagPhotometric, photometric);
    if (ok && main.kind == 2) {
        std::vector<uint16_t> map;
        try {
            map.assign(3 * 256, 0);
        } catch (const std::bad_alloc&) {
            return kTiffNoPaletteMemory;
        }
        const PaletteBlock& p = header.extra->palette;
        // Turns RGB triples into three planes of 256 values. Multiplying by 257 spreads 8 bits
        // over 16, so 255 becomes 65535 and 128 becomes 32896.
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                map[c * 256 + i] = uint16_t(p.rgb[i * 3 + c] * 257);
        ok = set(TiffTagColorMap, map.data(), uint32_t(map.size() * 2));
    }
    // Software was already set from the caption; a Software property of the picture is set second.
    ok = ok && set(TiffTagRowsPerStrip, &rowsPerStrip, 4) && setProperty(TiffTagSoftware, 0x10131) && setProperty(TiffTagDateTime, 0x10132);
    if (!ok)
        return kTiffCannotWrite;
    rowsPerStrip_ = rowsPerStrip;
    try {
        buffer_.assign(std::size_t(rowsPerStrip) * uint32_t(bytesPerRow), 0);
    } catch (const std::bad_alloc&) {
        return kTiffNoBufferMemory;
    }
    // rowsCollected_ counts the rows waiting in the buffer, and stripFirstRow_ is the picture row
    // the buffer starts at.
    rowsCollected_ = 0;
    stripFirstRow_ = 0;
    return 0;
}

int16_t GQXTiffImageDocFile::BeginExifBandWrite(RowBandHeader& header)
{
    // The Exif document file writes the header, IFD0 with the strip tags, the
    // Exif IFD and the maker note with the thumbnail, and leaves the file at
    // the start of the strips.
    std::unique_ptr<GQXExifImageDocFile, ExifRelease> exif(new (std::nothrow) GQXExifImageDocFile());
    if (!exif)
        return kTiffCannotWrite;
    exif->AttachFile(header.file);
    if (const GQXPropertySet* own = GetPropertySet()) {
        // The Exif document is given a copy, so this document keeps its own set.
        auto* copy = new (std::nothrow) GQXPropertySet(*own);
        if (!copy)
            return kTiffCannotWrite;
        exif->SetPropertySet(copy);
    }
    exif->SetImageInfo(Width(), Height(), ColorMode());
    if (exif->WriteExifTiffHead(GetLoadedImage()) != 0)
        return kTiffCannotWrite;
    // Kept because WriteStrip asks it for the row size.
    exifDoc_ = std::move(exif);
    // At least 1, since WriteBandRows divides by it.
    rowsPerStrip_ = uint32_t(std::max(exifDoc_->GetRowsPerStrip(), 1));
    try {
        buffer_.assign(std::size_t(std::max(exifDoc_->GetBytesPerStrip(), 0)), 0);
    } catch (const std::bad_alloc&) {
        return kTiffNoBufferMemory;
    }
    rowsCollected_ = 0;
    stripFirstRow_ = 0;
    return 0;
}

// Writes the buffered rows and tells whether all went out; resetting the counters is left to the
// caller. In the Exif layout strips are simply appended at the file's current position, so they
// must come in order and nothing may move the file between them.
bool GQXTiffImageDocFile::WriteStrip(RowBandHeader& header)
{
    if (exifFlag_) {
        // Whole strips are written full; the last one only with its rows.
        bool last = rowsCollected_ < rowsPerStrip_;
        // With 10 rows to a strip and 3 collected, only 3 rows are written.
        uint32_t bytes = last ? uint32_t(exifDoc_->GetBytesPerRow()) * rowsCollected_ : uint32_t(buffer_.size());
        return header.file->Write(buffer_.data(), bytes) == int32_t(bytes);
    }
    return writer_->WriteRows(*header.file, subfileKind_, 0, stripFirstRow_, rowsCollected_, buffer_.data(),
                              subfileIndex_) == rowsCollected_;
}

// Accepts any number of rows per call; those that do not fill a strip wait in the buffer for the
// next call or for EndBandWrite. With 10 rows to a strip, 25 rows in one call outside the Exif
// layout put 20 straight into the file and leave 5 waiting.
int16_t GQXTiffImageDocFile::WriteBandRows(RowBandHeader& header)
{
    uint32_t bytesPerRow = uint32_t(header.bands[header.currentBand].bytesPerRow);
    const uint8_t* in = header.rowBuffer;
    for (uint32_t r = 0; r < uint32_t(header.rowCount);) {
        // A full buffer is written only when another row arrives, so the last strip, full or not,
        // is left to EndBandWrite.
        if (rowsCollected_ == rowsPerStrip_) {
            if (!WriteStrip(header))
                return kTiffCannotWrite;
            rowsCollected_ = 0;
            stripFirstRow_ += rowsPerStrip_;
        }
        // Whole strips go from the band to the file in one write, not
        // through the strip buffer.
        uint32_t whole = (uint32_t(header.rowCount) - r) / rowsPerStrip_ * rowsPerStrip_;
        // Only with an empty buffer, as waiting rows belong before these in the file.
        if (!exifFlag_ && rowsCollected_ == 0 && whole > 0) {
            if (writer_->WriteRows(*header.file, subfileKind_, 0, stripFirstRow_, whole, in, subfileIndex_) != whole)
                return kTiffCannotWrite;
            stripFirstRow_ += whole;
            in += std::size_t(whole) * bytesPerRow;
            r += whole;
            continue;
        }
        std::memcpy(buffer_.data() + std::size_t(rowsCollected_) * bytesPerRow, in, bytesPerRow);
        in += bytesPerRow;
        ++rowsCollected_;
        ++r;
    }
    return 0;
}

// Writes the rows still waiting before the buffer is freed. The writer is closed even when that
// write failed.
int16_t GQXTiffImageDocFile::EndBandWrite(RowBandHeader& header)
{
    bool ok = rowsCollected_ == 0 || WriteStrip(header);
    buffer_.clear();
    buffer_.shrink_to_fit();
    // Without its strip tables the file is no picture: a failed close fails
    // the write. The Exif layout has its tables from the head writer.
    if (!exifFlag_ && !writer_->Close(*header.file))
        ok = false;
    return ok ? 0 : kTiffCannotWrite;
}

// Releases the lock taken by BeginWrite.
int16_t GQXTiffImageDocFile::EndWrite(RowBandHeader&)
{
    if (lock_.owns_lock())
        lock_.unlock();
    return 0;
}

// Does nothing unless this object is a GQXTiffImageDocFile.
void GQMTiffImageDoc::UpdateProperty(PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    auto* file = dynamic_cast<GQXTiffImageDocFile*>(this);
    if (!file)
        return;
    // The Exif original date is the file's DateTime tag.
    if (id == 0x169003)
        id = 0x10132;
    // Noted before SetProperty, so a set that first appears through that call does not count. Only
    // a document that already had properties gets its stored comment rewritten.
    bool hadProperties = file->GetPropertySet() != nullptr;
    file->SetProperty(id, type, count, value);
    if (id == PropId::kUserComment && hadProperties)
        RewriteStoredComment(*file, true);
}
