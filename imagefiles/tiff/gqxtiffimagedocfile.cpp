/*
 * Reads TIFF images band by band and loads the small preview a file may carry. A read runs
 * BeginRead, then BeginBandRead, ReadBandRows and EndBandRead for a band, then EndRead. BeginRead
 * picks the IFD and settles size, depth, kind, palette, compression options and bands; the
 * subfile, sample depth and inversion it stores steer the later calls, and ReadBandRows turns
 * stored rows into the picture's layout. The codec lock stays held from a successful BeginRead to
 * EndRead, while a failed BeginRead has already let it go.
 */
#include "gqxtiffimagedocfile.h"

#include "filetypecodes.h"
#include "gqxexifimagedocfile.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "paletteidentity.h"
#include "tifffilestructure.h"
#include "tiffstripreader.h"
#include "tiffstripwriter.h"
#include "tifftags.h"

#include "framework/files/gqxfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {


// Sizes that the picture's 16-bit fields can hold.
constexpr uint32_t kMaxSide = 32767;
// Largest decoded size LoadReducedImage accepts, 67,108,864 bytes; it also keeps that size within
// the 32-bit count given to the strip reader.
constexpr uint64_t kMaxThumbnailBytes = 64u << 20;

// The tag's first value; value stays as it was when the tag is absent.
bool GetU32(TiffFile& tiff, uint32_t kind, uint16_t tag, uint32_t& value, uint16_t index)
{
    uint32_t read = 0;
    if (TiffGetTag(tiff, kind, tag, &read, 4, index) == 0)
        return false;
    value = read;
    return true;
}

// A resolution as numerator / denominator; fallback when absent or 0 / 0.
uint32_t Resolution(TiffFile& tiff, uint32_t kind, uint16_t tag, uint16_t index, uint32_t fallback)
{
    uint32_t rational[2] = {0, 0};
    // A zero denominator gives the fallback whatever the numerator, which also keeps the division
    // defined. The quotient is cut to a whole number: 725 / 10 gives 72.
    if (TiffGetTag(tiff, kind, tag, rational, sizeof rational, index) != 8 || rational[1] == 0)
        return fallback;
    return rational[0] / rational[1];
}

} // namespace

// One lock for the whole program, created on first use. It is recursive, so a thread that holds it
// through a read or write can take it again, as LoadReducedImage does.
std::recursive_mutex& TiffCodecLock()
{
    static std::recursive_mutex lock;
    return lock;
}

GQXDocumentFile* GQXTiffImageDocFile::CreateGQXTiffImageDocFile()
{
    return new (std::nothrow) GQXTiffImageDocFile();
}

// The lock is only tied to the mutex here; BeginRead and BeginWrite take it.
GQXTiffImageDocFile::GQXTiffImageDocFile()
    : reader_(std::make_unique<TiffStripReader>()), writer_(std::make_unique<TiffStripWriter>()),
      lock_(TiffCodecLock(), std::defer_lock)
{
    SetFormatId(FileTypeTIFF);
}

// The copy gets a reader, a writer and an untaken lock of its own, and a clone of the Exif
// document. The chosen subfile and the strip buffer are not carried over from a read or write in
// progress.
GQXTiffImageDocFile::GQXTiffImageDocFile(const GQXTiffImageDocFile& other)
    : GQXOldImageDocFile(other), GQMTiffImageDoc(), exifFlag_(other.exifFlag_),
      reader_(std::make_unique<TiffStripReader>()), writer_(std::make_unique<TiffStripWriter>()),
      lock_(TiffCodecLock(), std::defer_lock)
{
    if (other.exifDoc_)
        exifDoc_.reset(static_cast<GQXExifImageDocFile*>(other.exifDoc_->Clone()));
}

// unique_ptr calls its deleter only for a non-null pointer, so exif needs no check.
void GQXTiffImageDocFile::ExifRelease::operator()(GQXExifImageDocFile* exif) const
{
    // A borrowed file object stays its owner's.
    exif->ReleaseFile();
    delete exif;
}

// On success the document becomes an Exif TIFF and takes over copies of the Exif properties. When
// the IFD cannot be read, exifDoc_, exifFlag_ and the properties stay as they were.
void GQXTiffImageDocFile::ReadExif(GQXFile& file, uint32_t offset)
{
    std::unique_ptr<GQXExifImageDocFile, ExifRelease> exif(new (std::nothrow) GQXExifImageDocFile());
    if (!exif)
        return;
    exif->AttachFile(&file);
    if (exif->ReadExifIFD(offset) != 0)
        return; // an Exif IFD that cannot be read is ignored
    exifDoc_ = std::move(exif);
    exifFlag_ = true;
    SetFormatId(FileTypeExifTIFF);
    const GQXPropertySet* published = exifDoc_->GetPropertySet();
    if (!published)
        return;
    // Copied because exifDoc_ stays alive and keeps its own set.
    std::unique_ptr<GQXPropertySet> copy(new (std::nothrow) GQXPropertySet(*published));
    if (!copy)
        return;
    GQXPropertySet* own = GetPropertySet();
    if (!own) {
        SetPropertySet(copy.release());
        return;
    }
    // Each property is taken out of the copy before it is appended, so it never sits in two sets;
    // the loop ends when the copy is empty.
    while (GQXProperty* p = copy->GetFirst())
        own->Append(copy->Remove(p));
}

// Returns 1 once the Exif thumbnail is the loaded image, 0 otherwise. Only RGB and gray JPEG data
// is accepted.
int GQXTiffImageDocFile::LoadExifThumbnail()
{
    uint32_t position = 0;
    GQXFile* file = GetFile();
    if (!exifDoc_ || !file || !exifDoc_->GetThumbnailPosition(position))
        return 0;
    if (file->SeekTo(int32_t(position)) != position)
        return 0;
    std::unique_ptr<GQXJPEGImageDocFile> jpeg(new (std::nothrow) GQXJPEGImageDocFile());
    if (!jpeg)
        return 0;
    jpeg->AttachFile(file);
    int set = 0;
    if (jpeg->ReadImageHeader(nullptr) == 0 &&
        (jpeg->ColorMode() == ModeRGB || jpeg->ColorMode() == ModeGray)) {
        auto image = std::make_unique<GQXMemoryImage>();
        // Reading the header has moved the file on, so it goes back to the start of the JPEG data
        // before decoding.
        if (image->Create(ColourMode(jpeg->ColorMode()), int16_t(jpeg->Width()), int16_t(jpeg->Height()), nullptr) == 0 &&
            file->SeekTo(int32_t(position)) == position && jpeg->DecodeImage(image.get(), nullptr) == 0) {
            SetLoadedImage(image.release());
            set = 1;
        }
    }
    // The file is only borrowed, so it is detached before jpeg is destroyed, whether or not
    // decoding worked.
    jpeg->ReleaseFile();
    return set;
}

// Defined here, where the reader and writer are complete types, as their unique_ptr members need
// for deletion.
GQXTiffImageDocFile::~GQXTiffImageDocFile() = default;

GQXDocumentFile* GQXTiffImageDocFile::Clone() const
{
    return new (std::nothrow) GQXTiffImageDocFile(*this);
}

// Gives up the lock and hands the code back, so a failing exit of BeginRead is a single return.
// The ownership test is needed because unlocking a lock that is not held throws.
int16_t GQXTiffImageDocFile::FailRead(int16_t code)
{
    if (lock_.owns_lock())
        lock_.unlock();
    return code;
}

// Returns 0 with the lock held, and the caller must then call EndRead. Every error exit goes
// through FailRead.
int16_t GQXTiffImageDocFile::BeginRead(RowBandHeader& header)
{
    lock_.lock();
    if (!header.file)
        return FailRead(kTiffCannotRead);
    TiffFile tiff(*header.file);
    BandDescriptor& main = header.main;
    // Provisional: 4-bit and palette images change it below, and the final choice by depth follows
    // once the compression is known.
    main.kind = 3;
    subfileKind_ = TiffFullImage;
    subfileIndex_ = 0;
    invert_ = false;

    uint32_t width = 0, length = 0;
    // The full image (index 0) is preferred; without a width there, the first page (index 1) is
    // tried. The later tag reads use whichever was found.
    if (!GetU32(tiff, subfileKind_, TiffTagImageWidth, width, subfileIndex_)) {
        subfileKind_ = TiffPage;
        subfileIndex_ = 1;
        if (!GetU32(tiff, subfileKind_, TiffTagImageWidth, width, subfileIndex_))
            return FailRead(kTiffCannotRead);
    }
    if (!GetU32(tiff, subfileKind_, TiffTagImageLength, length, subfileIndex_))
        return FailRead(kTiffCannotRead);
    // The picture's sizes are 16-bit signed: larger ones cannot be shown.
    if (width == 0 || length == 0 || width > kMaxSide || length > kMaxSide)
        return FailRead(kTiffCannotRead);
    main.width = int16_t(width);
    main.height = int16_t(length);

    // Stores a text tag as a property. The read takes a 16-bit byte count, so longer values are
    // skipped, and a value that comes back short is not stored.
    auto textProperty = [&](uint16_t tag, PropertyId id) {
        uint32_t size = TiffGetTagSize(tiff, subfileKind_, tag, subfileIndex_);
        if (size == 0 || size > 0xFFFF)
            return;
        std::vector<char> text(size);
        if (TiffGetTag(tiff, subfileKind_, tag, text.data(), uint16_t(size), subfileIndex_) == size)
            SetProperty(id, PropertyAscii, size, text.data());
    };
    textProperty(TiffTagImageDescription, 0x1010E);
    textProperty(TiffTagMake, 0x1010F);
    textProperty(TiffTagModel, 0x10110);

    // A missing resolution counts as 300, and the result is held between 72 and 65535, so a stored
    // 1 / 1 becomes 72.
    main.xResolution = uint16_t(std::clamp<uint32_t>(Resolution(tiff, subfileKind_, TiffTagXResolution, subfileIndex_, 300), 72, 0xFFFF));
    main.yResolution = uint16_t(std::clamp<uint32_t>(Resolution(tiff, subfileKind_, TiffTagYResolution, subfileIndex_, 300), 72, 0xFFFF));

    uint32_t samples = 1;
    if (GetU32(tiff, subfileKind_, TiffTagSamplesPerPixel, samples, subfileIndex_) && (samples < 1 || samples > 4))
        return FailRead(kTiffCannotRead);
    if (samples == 0)
        samples = 1;
    // Without the tag the image counts as 1 bit per sample. Only the first entry decides the
    // depth.
    uint16_t bits[4] = {1, 0, 0, 0};
    TiffGetTag(tiff, subfileKind_, TiffTagBitsPerSample, bits, sizeof bits, subfileIndex_);
    sampleBits_ = bits[0];
    uint32_t bitsPerSample = sampleBits_;
    // A single 4-bit sample becomes one byte in the picture, while sampleBits_ stays 4 to tell
    // ReadBandRows to unpack it. Kind 8 keeps such an image apart from plain 8-bit gray.
    if (bitsPerSample == 4) {
        bitsPerSample = 8;
        if (samples == 1)
            main.kind = 8;
    }
    uint32_t bitsPerPixel = samples * bitsPerSample;
    if (sampleBits_ != 1 && sampleBits_ != 4 && sampleBits_ != 8)
        return FailRead(kTiffCannotRead);
    uint32_t photometric = 0;
    // A missing tag is treated like 0, where white is stored as zero, so the rows are inverted.
    // Values 6 (YCbCr) and 8 (CIELab) are refused because no colour conversion is done here.
    if (!GetU32(tiff, subfileKind_, TiffTagPhotometric, photometric, subfileIndex_))
        invert_ = true;
    else if (photometric == 6 || photometric == 8)
        return FailRead(kTiffCannotRead);
    else
        invert_ = photometric == 0;
    // Four 8-bit samples make 32 stored bits but 24 in the picture. From here sampleBits_ is the
    // size of the whole stored pixel, 32, which makes the band reader drop the fourth byte.
    if (bitsPerPixel >= 32 && photometric == 2) {
        sampleBits_ = uint16_t(bitsPerPixel);
        bitsPerPixel = 24;
    }
    // Depths other than these (CMYK, gray with alpha) have no picture mode.
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return FailRead(kTiffCannotRead);
    pixelBits_ = uint16_t(bitsPerPixel);
    main.bitsPerPixel = uint16_t(bitsPerPixel);

    if (photometric == 3) {
        uint32_t entries = sampleBits_ == 8 ? 256 : 16;
        std::vector<uint16_t> map;
        try {
            map.resize(entries * 3);
        } catch (const std::bad_alloc&) {
            return FailRead(kTiffNoPaletteMemory);
        }
        if (TiffGetTag(tiff, subfileKind_, TiffTagColorMap, map.data(), uint16_t(entries * 6), subfileIndex_) == 0)
            return FailRead(kTiffCannotRead);
        if (header.extra) {
            PaletteBlock& p = header.extra->palette;
            p.count = uint16_t(entries);
            // The file holds all reds, then all greens, then all blues as 16-bit values; the
            // palette holds RGB triples of their high bytes. With 16 entries, the green of entry 2
            // moves from map[18] to rgb[7].
            for (uint32_t i = 0; i < entries; ++i)
                for (int c = 0; c < 3; ++c)
                    p.rgb[i * 3 + c] = uint8_t(map[c * entries + i] >> 8);
            // Must follow the loop, since the comparison with the standard cube needs the finished
            // colours.
            p.identity = IsStandardCubePalette(p) ? 1 : NextPaletteId();
            header.extra->paletteKind = 2;
        }
        main.kind = 2;
    }

    // Without the tag the whole image is one strip.
    uint32_t rowsPerStrip = length;
    GetU32(tiff, subfileKind_, TiffTagRowsPerStrip, rowsPerStrip, subfileIndex_);
    uint32_t compression = 1;
    GetU32(tiff, subfileKind_, TiffTagCompression, compression, subfileIndex_);
    switch (compression) {
    case TiffCompressionNone:
        header.options |= kTiffOptionNone;
        break;
    case TiffCompressionMH:
        header.options |= kTiffOptionMH;
        break;
    case TiffCompressionPackBits:
        header.options |= kTiffOptionPackBits;
        break;
    case TiffCompressionLZW: {
        header.options |= kTiffOptionLZW;
        uint32_t predictor = 1;
        GetU32(tiff, subfileKind_, TiffTagPredictor, predictor, subfileIndex_);
        header.options |= predictor == 2 ? kTiffOptionPredictor2 : kTiffOptionPredictor1;
        break;
    }
    // Group 3 and Group 4 codes end here too, although TiffDecodeStrip has a branch for Group 3.
    default:
        // Old-style JPEG (6) included: its rows are never decoded here.
        return FailRead(kTiffCannotRead);
    }

    // Depth decides the final kind, except that at 8 bits the palette kind 2 and the 4-bit kind 8
    // set above survive.
    if (main.bitsPerPixel == 24)
        main.kind = 3;
    else if (main.bitsPerPixel == 8 && main.kind != 2 && main.kind != 8)
        main.kind = 1;
    else if (main.bitsPerPixel == 1)
        main.kind = 0;
    main.secondWord = 0;
    // Size of a row in the picture, rounded up to whole bytes, not of the stored row: a 4-bit
    // image 10 pixels wide has 10 here but 5 in the file.
    main.bytesPerRow = int32_t((width * main.bitsPerPixel + 7) / 8);
    // RowsPerStrip may be larger than the image, so the length caps it. The product is formed in
    // 64 bits so that it cannot wrap.
    if (compression == TiffCompressionLZW && uint64_t(main.bytesPerRow) * std::min(rowsPerStrip, length) > kTiffMaxSingleLzwStrip)
        return FailRead(kTiffCannotRead);

    header.bands[0] = main;
    header.bandCount = 1;
    header.bandFlags[0] = main.bitsPerPixel == 24 ? kBandChannelsRGB : 1;
    for (int i = 0; i < kMaxBands; ++i)
        header.bandWords[i] = 0;

    // A paired page: the page and its companion IFD of the same width are
    // read as two bands. Pages of one channel mark the bands 1 and 2; RGB
    // pages move all three channels of both.
    uint32_t companionWidth = 0;
    if (GetU32(tiff, TiffPageCompanion, TiffTagImageWidth, companionWidth, subfileIndex_) && companionWidth == width) {
        // Set before the copy, because BeginBandRead recognises a paired page by the kind in its
        // bands.
        main.kind = kKindPairedPage;
        BandDescriptor band = main;
        bool rgb = main.bitsPerPixel == 24;
        for (int b = 0; b < 2; ++b) {
            header.bands[b] = band;
            header.bandFlags[b] = rgb ? kBandChannelsRGB : uint16_t(b + 1);
        }
        header.bandCount = 2;
    }

    // Further planes of the same size: kind-4 IFDs 1 to 4.
    for (uint16_t i = 1; i <= 4 && header.bandCount < kMaxBands; ++i) {
        uint32_t w = 0, h = 0, s = 1;
        uint16_t b[4] = {0, 0, 0, 0};
        if (!GetU32(tiff, TiffBand, TiffTagImageWidth, w, i) || !GetU32(tiff, TiffBand, TiffTagImageLength, h, i) ||
            w != width || h != length)
            continue;
        GetU32(tiff, TiffBand, TiffTagSamplesPerPixel, s, i);
        TiffGetTag(tiff, TiffBand, TiffTagBitsPerSample, b, sizeof b, i);
        // b starts as zeros, so a plane without a BitsPerSample tag never matches and is skipped.
        uint16_t want = main.bitsPerPixel == 1 ? 1 : 8;
        if (s > 1 || b[0] != want)
            continue;
        BandDescriptor band = main;
        // Beside an RGB image a further plane is a single 8-bit channel, so its row size is worked
        // out anew: at width 100 it is 100 bytes, not 300.
        if (main.bitsPerPixel >= 24)
            band.bitsPerPixel = 8;
        band.bytesPerRow = int32_t((width * band.bitsPerPixel + 7) / 8);
        header.bands[header.bandCount] = band;
        header.bandFlags[header.bandCount] = uint16_t(0x10 << (i - 1));
        ++header.bandCount;
    }

    textProperty(TiffTagSoftware, 0x10131);
    textProperty(TiffTagDateTime, 0x10132);
    uint32_t exifOffset = 0;
    // Cleared first, as the same object may be read again; during a read only a successful
    // ReadExif sets it.
    exifFlag_ = false;
    if (GetU32(tiff, subfileKind_, TiffTagExifIfd, exifOffset, subfileIndex_))
        ReadExif(*header.file, exifOffset);
    else
        SetFormatId(FileTypeTIFF);

    uint32_t reduced = 0;
    if (GetU32(tiff, TiffReducedImage, TiffTagImageWidth, reduced, subfileIndex_) &&
        GetU32(tiff, TiffReducedImage, TiffTagImageLength, reduced, 1))
        header.options |= kTiffOptionReduced;

    // ReadInkNames puts its length together low byte first, which fits Intel order only.
    if (main.kind == kKindPairedPage && header.extra && tiff.order == TiffIntel)
        ReadInkNames(tiff, header.extra->inkNames);
    return 0;
}

void GQXTiffImageDocFile::ReadInkNames(TiffFile& tiff, std::vector<uint8_t>& names)
{
    // The value is a 16-bit length and that many bytes; a length past the
    // value's end keeps only the bytes that are there.
    uint32_t size = std::min<uint32_t>(TiffGetTagSize(tiff, subfileKind_, TiffTagInkNames, subfileIndex_), 0xFFFF);
    if (size < 2)
        return;
    std::vector<uint8_t> value(size);
    if (TiffGetTag(tiff, subfileKind_, TiffTagInkNames, value.data(), uint16_t(size), subfileIndex_) != size)
        return;
    // The bytes 0x34 0x12 mean 0x1234. A 10-byte value that claims 20 bytes keeps the 8 after its
    // length field.
    uint32_t length = std::min<uint32_t>(uint32_t(value[0] | value[1] << 8), size - 2);
    names.assign(value.begin() + 2, value.begin() + 2 + length);
}

// Points the subfile fields at the IFD of the current band. Band 0 of an unpaired image keeps the
// one BeginRead chose.
int16_t GQXTiffImageDocFile::BeginBandRead(RowBandHeader& header)
{
    int band = header.currentBand;
    if (band < 0 || band >= kMaxBands)
        return kTiffCannotRead;
    // The base has made the main kind that of the rows by now; the bands
    // still say whether they are a paired page.
    if (header.bands[band].kind == kKindPairedPage && band < 2) {
        subfileKind_ = band == 0 ? TiffPage : TiffPageCompanion;
        // pageNumber counts from 0 and the page IFDs from 1.
        subfileIndex_ = uint16_t((header.extra ? header.extra->pageNumber : 0) + 1);
    } else if (band > 0) {
        subfileKind_ = TiffBand;
        subfileIndex_ = uint16_t(band);
    }
    buffer_.clear();
    // Room for one stored row of 32-bit pixels, 400 bytes at width 100. ReadBandRows takes a
    // non-empty buffer as the sign to convert, hence the clear above.
    if (sampleBits_ > 31 && header.bands[band].bitsPerPixel == 24) {
        try {
            buffer_.resize((std::size_t(uint16_t(header.bands[band].width)) * sampleBits_ + 7) / 8);
        } catch (const std::bad_alloc&) {
            return kTiffNoBufferMemory;
        }
    }
    return 0;
}

int16_t GQXTiffImageDocFile::ReadBandRows(RowBandHeader& header)
{
    const BandDescriptor& d = header.bands[header.currentBand];
    uint32_t width = uint16_t(d.width);
    uint8_t* out = header.rowBuffer;
    bool raw32 = !buffer_.empty();
    bool palette = header.extra && header.extra->paletteKind == 2;
    for (int r = 0; r < header.rowCount;) {
        uint32_t row = uint32_t(header.firstRow) + r;
        // Once the reader knows the file's rows, rows stored as the band
        // holds them come in one call, so their strips come in large reads.
        uint32_t rows = 1;
        // The first call after binding reads one row. Rows of 4-bit samples differ in size from
        // the band's, so they keep coming singly, each at the start of its own slot, as the
        // unpacking below needs.
        if (!raw32 && reader_->IsBound() && reader_->Fields().bytesPerRow == uint32_t(d.bytesPerRow))
            rows = uint32_t(header.rowCount - r);
        uint8_t* into = raw32 ? buffer_.data() : out;
        uint32_t size = raw32 ? uint32_t(buffer_.size()) : uint32_t(d.bytesPerRow) * rows;
        if (reader_->ReadRows(*header.file, subfileKind_, 0, row, rows, into, size, subfileIndex_) != rows)
            return kTiffCannotRead;
        r += int(rows);
        for (; rows > 0; --rows, out += d.bytesPerRow) {
            if (raw32) {
                // 32 / 8 gives a step of 4 bytes, of which the first three are kept.
                uint32_t step = sampleBits_ / 8;
                for (uint32_t x = 0; x < width; ++x)
                    std::memcpy(out + x * 3, into + x * step, 3);
            } else if (sampleBits_ == 4) {
                // Unpacks in place from right to left; going left to right, writing pixel 1 would
                // destroy the byte that holds pixels 2 and 3. The high half comes first: 0x3A
                // gives 3 and 10. Palette indexes stay as they are, and gray is spread over the
                // full range, 10 to 170 and 15 to 255.
                for (uint32_t x = width; x-- > 0;) {
                    uint8_t v = (x & 1) ? (out[x / 2] & 0x0F) : (out[x / 2] >> 4);
                    out[x] = palette ? v : uint8_t(v * 17);
                }
            }
            // Comes after unpacking, so it works on finished picture bytes; in 1-bit rows it flips
            // eight pixels at once, padding bits included.
            if (invert_)
                for (int32_t i = 0; i < d.bytesPerRow; ++i)
                    out[i] = uint8_t(~out[i]);
        }
    }
    return 0;
}

int16_t GQXTiffImageDocFile::EndBandRead(RowBandHeader& header)
{
    if (header.file)
        reader_->Close(*header.file);
    buffer_.clear();
    buffer_.shrink_to_fit();
    return 0;
}

// Releases the lock BeginRead took. The test makes the call harmless after a failed BeginRead.
int16_t GQXTiffImageDocFile::EndRead(RowBandHeader&)
{
    if (lock_.owns_lock())
        lock_.unlock();
    return 0;
}

// Describes the image without reading rows, by running BeginRead alone. descriptor and palette are
// written only on success, and each exit after a successful BeginRead needs EndRead, or the lock
// would stay held.
int GQXTiffImageDocFile::ReadHeaderInfo(GQXFile& file, BandDescriptor& descriptor, PaletteBlock& palette)
{
    RowBandHeader header;
    auto extra = std::make_unique<RowBandExtra>();
    header.file = &file;
    header.extra = extra.get();
    if (BeginRead(header) < 0)
        return 0;
    // 1-bit modified Huffman images are turned down here, although BeginRead accepts them.
    if (header.main.bitsPerPixel == 1 && (header.options & kTiffOptionMH)) {
        EndRead(header);
        return 0;
    }
    descriptor = header.main;
    // A paired file found as the full image has no page numbers to count.
    if (header.main.kind == kKindPairedPage) {
        TiffFile tiff(file);
        descriptor.firstWord = subfileKind_ == TiffPage ? TiffCountPages(tiff) : 1;
    }
    palette = extra->palette;
    EndRead(header);
    return 1;
}

// Reads the first reduced image into a new block, which is the caller's, unlocked, when 1 is
// returned. d and the stored reduced size may have changed even when the result is 0.
int GQXTiffImageDocFile::LoadReducedImage(GQXFile& file, BandDescriptor& d, platform::MovableBlock*& block)
{
    std::lock_guard<std::recursive_mutex> hold(TiffCodecLock());
    TiffFile tiff(file);
    uint32_t width = 0, height = 0;
    if (!GetU32(tiff, TiffReducedImage, TiffTagImageWidth, width, 1) ||
        !GetU32(tiff, TiffReducedImage, TiffTagImageLength, height, 1))
        return 0;
    d = BandDescriptor {};
    d.xResolution = uint16_t(Resolution(tiff, TiffReducedImage, TiffTagXResolution, 1, 75));
    d.yResolution = uint16_t(Resolution(tiff, TiffReducedImage, TiffTagYResolution, 1, 75));
    uint32_t samples = 1;
    GetU32(tiff, TiffReducedImage, TiffTagSamplesPerPixel, samples, 1);
    uint16_t bits[4] = {1, 0, 0, 0};
    TiffGetTag(tiff, TiffReducedImage, TiffTagBitsPerSample, bits, sizeof bits, 1);
    uint32_t bitsPerPixel = samples * bits[0];
    uint32_t photometric = 0;
    // As in BeginRead, a missing tag means inverted.
    bool invert = !GetU32(tiff, TiffReducedImage, TiffTagPhotometric, photometric, 1) || photometric == 0;
    d.bitsPerPixel = uint16_t(bitsPerPixel);
    d.kind = bitsPerPixel == 24 ? 3 : bitsPerPixel == 32 ? 4 : bitsPerPixel == 8 ? 1 : 0;
    reducedWidth_ = uint16_t(width);
    reducedHeight_ = uint16_t(height);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return 0;
    d.width = int16_t(width);
    d.height = int16_t(height);
    d.bytesPerRow = int32_t((width * bitsPerPixel + 7) / 8);
    // Narrower than the kinds chosen above: only 24-bit and 8-bit previews are loaded.
    if (bitsPerPixel != 24 && bitsPerPixel != 8)
        return 0;
    // Counted wide; a stored thumbnail larger than a strip buffer may be is
    // taken as a broken file rather than trusted with the memory.
    uint64_t size = uint64_t(width) * height * (bitsPerPixel / 8);
    if (size > kMaxThumbnailBytes)
        return 0;
    block = platform::BlockAlloc(size);
    if (!block)
        return 0;
    auto* rows = static_cast<uint8_t*>(platform::BlockLock(block));
    // A local reader leaves the state of reader_ alone.
    TiffStripReader reader;
    uint32_t got = reader.ReadRows(file, TiffReducedImage, 0, 0, height, rows, uint32_t(size), 1);
    reader.Close(file);
    // A partly read preview is dropped: the block is unlocked, then freed, and the caller's
    // pointer is cleared so that it does not dangle.
    if (got != height) {
        platform::BlockUnlock(block);
        platform::BlockFree(block);
        block = nullptr;
        return 0;
    }
    if (invert)
        for (uint64_t i = 0; i < size; ++i)
            rows[i] = uint8_t(~rows[i]);
    platform::BlockUnlock(block);
    return 1;
}
