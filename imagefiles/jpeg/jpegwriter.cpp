// Writing: the safe save, the encoder, the segment layout by kind, the
// early tables that cameras write, and the JFXX thumbnail segment.
#include "filetypecodes.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "jpegstreams.h"
#include "propertyids.h"

#include "framework/files/gqxfile.h"
#include "framework/progress/gqxprogress.h"
#include "imaging/image/gqximage.h"
#include "platform/system/debugoutput.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

// With vertical sampling 1 for every component, eight rows are one row of 8 x 8 blocks.
constexpr int kBandRows = 8;
constexpr int16_t kTemplateWidth = 640, kTemplateHeight = 480;
// An offset in the file, not a length: the thumbnail segment is padded with zeros until the file
// reaches it.
constexpr uint32_t kThumbnailSegmentEnd = 4048;
constexpr int kMarkerDQT = 0xDB, kMarkerDHT = 0xC4;
constexpr int16_t kThumbnailQuality = 80;

// The order in which a table's 64 values are stored: entry k is the natural index.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Works on a record at any stage of set-up, because it was zeroed at the start and null pointers
// are harmless to delete. The destination manager is the record's own, so destroying the library
// object does not free it.
void EndCompress(JpegCompressRecord& record)
{
    if (record.created)
        jpeg_destroy_compress(&record.cinfo);
    record.created = false;
    delete[] record.band;
    record.band = nullptr;
    RemoveDestinationManager(record);
}

// A camera template stores every sample that is not 0 in seven bits above a set top bit.
void PackSevenBitSamples(uint8_t* bytes, std::size_t count)
{
    // Zero stays zero; 1 becomes 0x80, 200 becomes 228 and 255 stays 255. The lowest bit is lost.
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i])
            bytes[i] = uint8_t((bytes[i] >> 1) | 0x80);
}

// Appends 65 bytes, or 129 when a value exceeds 255 and all 64 need two bytes. The first byte
// holds the precision in its high half and the table number in its low half.
void AppendQuantTable(std::vector<uint8_t>& segment, const JQUANT_TBL& table, int number)
{
    bool wide = std::any_of(table.quantval, table.quantval + 64, [](UINT16 v) { return v > 255; });
    segment.push_back(uint8_t((wide ? 0x10 : 0) | number));
    for (int k = 0; k < 64; ++k) {
        // The library keeps quantval in natural order, so entry 2 of the segment comes from index
        // 8, the start of the second row.
        UINT16 v = table.quantval[kZigzag[k]];
        if (wide)
            segment.push_back(uint8_t(v >> 8));
        segment.push_back(uint8_t(v));
    }
}

JQUANT_TBL& QuantTable(j_compress_ptr cinfo, int number)
{
    JQUANT_TBL* table = number >= 0 && number < NUM_QUANT_TBLS ? cinfo->quant_tbl_ptrs[number] : nullptr;
    // ERREXIT1 jumps to the recovery point, so a missing table or a number out of range never
    // reaches the return.
    if (!table)
        ERREXIT1(cinfo, JERR_NO_QUANT_TABLE, number);
    return *table;
}

// Appends the table unless it was sent: class and number, 16 counts, the symbols.
void AppendHuffTable(j_compress_ptr cinfo, std::vector<uint8_t>& segment, JHUFF_TBL** tables, int number, int kind)
{
    JHUFF_TBL* table = number >= 0 && number < NUM_HUFF_TBLS ? tables[number] : nullptr;
    if (!table)
        ERREXIT1(cinfo, JERR_NO_HUFF_TABLE, number);
    // Chrominance components usually share tables; the flag lets a shared one go out once, and
    // also stops the library from writing it again with its own headers.
    if (table->sent_table)
        return;
    segment.push_back(uint8_t(kind | number));
    int symbols = 0;
    for (int i = 1; i <= 16; ++i) {
        segment.push_back(table->bits[i]);
        symbols += table->bits[i];
    }
    // The 16 counts add up to the number of symbols; the cap is the size of huffval and keeps the
    // copy inside the array.
    segment.insert(segment.end(), table->huffval, table->huffval + std::min(symbols, 256));
    table->sent_table = TRUE;
}

// The library adds the marker's length itself, and accepts such markers only between
// jpeg_start_compress and the first scanline.
void WriteMarker(j_compress_ptr cinfo, int marker, const std::vector<uint8_t>& bytes)
{
    jpeg_write_marker(cinfo, marker, bytes.data(), unsigned(bytes.size()));
}

} // namespace

int GQXJPEGImageDocFile::WriteImage(GQXImage* source, GQXUIContext* context)
{
    // Either the file type or the kind makes this a template. The size is checked before any
    // property changes or the file is opened, so a refused picture leaves both alone.
    if (GetFormatId() == FileTypeCameraTemplate || kind_ == JPEGKindCameraTemplate) {
        if (!source || source->Width() != kTemplateWidth || source->Height() != kTemplateHeight)
            return SetStatus(ImageErrorSizeNotAllowed);
        uint16_t fine = 1;
        // The counts include the terminating zero: four letters and a zero make 5.
        SetProperty(PropId::kMakerCameraType, PropertyAscii, 5, "TMPL");
        SetProperty(0xC0021, PropertyAscii, 4, "TMP");
        SetProperty(PropId::kMakerQuality, PropertyShort, 1, &fine);
        kind_ = JPEGKindCameraTemplate;
    }
    GQXFile* file = GetFile();
    if (!file || !file->Open(GQXFile::kCreate | GQXFile::kReplace | GQXFile::kWrite))
        return SetStatus(ImageErrorOpen);
    // The comment's place in the file is the one the segment writers record
    // (none when no segment holds it); a failed save keeps the file and the place.
    uint32_t commentOffset = 0, commentLength = 0;
    if (const GQXProperty* comment = GetProperty(PropId::kUserComment))
        comment->GetStoredLocation(commentOffset, commentLength);
    SetCommentLocation(0, 0);
    int result = EncodeImage(source, context);
    // The new file replaces the old one only when it is whole.
    if (!file->Close(result != 0) && result == 0)
        result = SetStatus(ImageErrorWrite);
    // Comes after Close, so a save that fails only on closing gets the old place back too.
    if (result != 0)
        SetCommentLocation(commentOffset, commentLength);
    return result;
}

// Settles which segments are written without changing kind_. A plain kind first takes its kind
// from the property group; the file type then overrules it. Group 2 gives Exif in an Exif file,
// but in a FileTypeJPEG file it falls back to plain.
int32_t GQXJPEGImageDocFile::EffectiveKind()
{
    int32_t kind = kind_;
    const GQXPropertySet* set = GetPropertySet();
    if (kind == JPEGKindPlain && set) {
        if (set->GetGroup() == 1)
            kind = JPEGKindCameraText;
        else if (set->GetGroup() == 2)
            kind = JPEGKindExif;
    }
    if (GetFormatId() == FileTypeExifJPEG && kind != JPEGKindExif)
        kind = JPEGKindPlain;
    if (GetFormatId() == FileTypeJPEG && kind != JPEGKindCameraText)
        kind = JPEGKindPlain;
    // This side effect is why the caller must run this method before it reads writeJFIFHeader_.
    if (kind == JPEGKindExif)
        writeJFIFHeader_ = false;
    return kind;
}

// Runs the whole compression and returns its outcome; clean-up is left to EncodeImage, so any
// return or jump may leave the record half filled. Application segments and early tables must go
// between jpeg_start_compress and the first scanline.
EImageError GQXJPEGImageDocFile::RunEncode(JpegCompressRecord& record, GQXImage* source, GQXProgress& progress)
{
    record.cinfo.err = InitJpegErrorManager(record.error);
    // A fatal error returns here a second time with a nonzero value. What must outlive the jump
    // sits in the heap record, not in locals.
    if (setjmp(record.error.recovery))
        return record.error.detail;
    // Set before the call because creation itself can fail and jump; destroying a zeroed or partly
    // built object is allowed.
    record.created = true;
    jpeg_create_compress(&record.cinfo);
    if (!InstallDestinationManager(record))
        return ImageErrorNoMemory;
    jpeg_compress_struct& cinfo = record.cinfo;
    const bool gray = source->Mode() == ModeGray;
    const int width = source->Width(), height = source->Height();
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (progressive_)
        jpeg_simple_progression(&cinfo);
    // Luminance 2 x 1, chrominance 1 x 1, as cameras sample.
    cinfo.comp_info[0].v_samp_factor = 1;
    // The density goes into the JFIF header; unit 1 means dots per inch.
    cinfo.X_density = cinfo.Y_density = source->Resolution();
    cinfo.density_unit = 1;

    int32_t kind = EffectiveKind();
    cinfo.write_JFIF_header = writeJFIFHeader_ ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, quality_, TRUE);
    // TRUE marks all tables as unsent, so WriteEarlyTables has to run after this call for its
    // flags to last.
    jpeg_start_compress(&cinfo, TRUE);
    if (kind == JPEGKindExif) {
        WriteExifSegment(source, record);
        writeTablesEarly_ = true;
    } else if (kind == JPEGKindCameraText || kind == JPEGKindCameraTemplate) {
        // The result is ignored on purpose of the layout: a thumbnail that cannot be stored is
        // dropped and the save goes on.
        if (GetLoadedImage())
            WriteThumbnailSegment(record);
        WriteCameraTextSegment(record);
    }
    if (writeTablesEarly_)
        WriteEarlyTables(record);

    const int32_t rowBytes = width * cinfo.input_components;
    record.band = new (std::nothrow) uint8_t[std::size_t(rowBytes) * kBandRows];
    if (!record.band)
        return ImageErrorNoMemory;
    const ChannelMask channels = source->ChannelFlags() & ChannelsColour;
    const bool sevenBit = GetFormatId() == FileTypeCameraTemplate || sevenBitCoding_;
    JSAMPROW rows[kBandRows];
    for (int i = 0; i < kBandRows; ++i)
        rows[i] = record.band + std::size_t(i) * rowBytes;
    for (int y = 0; y < height;) {
        // The last band may be shorter: a height of 20 gives bands of 8, 8 and 4 rows. The
        // rectangle's bottom is exclusive.
        int n = std::min(kBandRows, height - y);
        GQRect rect {0, int16_t(y), int16_t(width), int16_t(y + n)};
        if (source->ReadRect(record.band, rowBytes, &rect, channels, 1) != 0)
            return ImageErrorSourceRead;
        if (sevenBit)
            PackSevenBitSamples(record.band, std::size_t(rowBytes) * n);
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(n));
        y += n;
        progress.SetPos(y * 100 / height);
        // Leaves without finishing the stream; WriteImage then closes the file as failed.
        if (progress.IsCancelled())
            return ImageErrorCancelled;
    }
    // Flushes the last buffered bytes to the file, so it must precede PatchPictureLength, which
    // measures the file's end.
    jpeg_finish_compress(&cinfo);
    PatchPictureLength();
    return ImageErrorNone;
}

// Encodes into the file that is already open and neither opens nor closes it, so
// WriteThumbnailSegment can use it on a second document object for a stream inside this one.
int GQXJPEGImageDocFile::EncodeImage(GQXImage* source, GQXUIContext* context)
{
    GQXProgress progress(context);
    if (!source || source->Width() < 1 || source->Height() < 1)
        return SetStatus(ImageErrorBadContent);
    if (source->Mode() != ModeGray && source->Mode() != ModeRGB)
        return SetStatus(ImageErrorUnsupported);
    SetHeader(uint16_t(source->Width()), uint16_t(source->Height()), source->Mode(), source->Resolution(),
              source->Resolution());
    // The braces zero the record; InstallDestinationManager and EndCompress rely on null pointers
    // to tell what exists.
    auto* record = new (std::nothrow) JpegCompressRecord {};
    if (!record)
        return SetStatus(ImageErrorNoMemory);
    record->document = this;
    // Lets WriteBigEndianWord, which gets no record, reach the recovery point. It is cleared
    // before the record is deleted.
    activeEncode_ = record;
    EImageError detail;
    try {
        detail = RunEncode(*record, source, progress);
    } catch (...) {
        platform::OutputDebugText("Caught unknown exception");
        detail = ImageErrorBadContent;
    }
    activeEncode_ = nullptr;
    EndCompress(*record);
    delete record;
    return SetStatus(detail);
}

// Writes the tables ahead of the library's own headers and marks them sent so they are not
// repeated. Grey pictures get only the Huffman part here; their quantisation table is left to the
// library.
void GQXJPEGImageDocFile::WriteEarlyTables(JpegCompressRecord& record)
{
    j_compress_ptr cinfo = &record.cinfo;
    if (cinfo->num_components == 3) {
        std::vector<uint8_t> segment;
        for (int ci = 0; ci < 3; ++ci) {
            int number = cinfo->comp_info[ci].quant_tbl_no;
            JQUANT_TBL& table = QuantTable(cinfo, number);
            if (separateQuantTables_) {
                // With tables 0, 1, 1 this gives two segments; the combined form below holds three
                // tables, 195 bytes when all values fit in one byte.
                if (table.sent_table)
                    continue;
                segment.clear();
                AppendQuantTable(segment, table, number);
                WriteMarker(cinfo, kMarkerDQT, segment);
            } else {
                // Cameras repeat the shared chrominance table for each component.
                AppendQuantTable(segment, table, number);
            }
            table.sent_table = TRUE;
        }
        if (!separateQuantTables_)
            WriteMarker(cinfo, kMarkerDQT, segment);
    }
    // A progressive encode works out its Huffman tables from the picture, so they are not known
    // yet; arithmetic coding has none.
    if (!cinfo->arith_code && !cinfo->progressive_mode) {
        std::vector<uint8_t> segment;
        for (int ci = 0; ci < cinfo->num_components; ++ci) {
            const jpeg_component_info& component = cinfo->comp_info[ci];
            AppendHuffTable(cinfo, segment, cinfo->dc_huff_tbl_ptrs, component.dc_tbl_no, 0x00);
            AppendHuffTable(cinfo, segment, cinfo->ac_huff_tbl_ptrs, component.ac_tbl_no, 0x10);
        }
        if (!segment.empty())
            WriteMarker(cinfo, kMarkerDHT, segment);
    }
}

void GQXJPEGImageDocFile::PatchPictureLength()
{
    GQXFile* file = GetFile();
    // Position 0 means that no length field was written.
    if (pictureLengthPosition_ == 0 || !file)
        return;
    uint32_t end = file->SeekToEnd();
    char text[16];
    // Right-aligned in six characters: a start of 1000 and an end of 46000 give a space and 45000.
    std::snprintf(text, sizeof text, "%6d", int(end - pictureStart_));
    if (file->SeekTo(int32_t(pictureLengthPosition_)) == pictureLengthPosition_)
        file->Write(text, 6);
}

// Writes straight to the file, so compressor output must be flushed first. A failed write during
// an encode jumps to its recovery point and does not return.
void GQXJPEGImageDocFile::WriteBigEndianWord(uint16_t word)
{
    GQXFile* file = GetFile();
    uint8_t high = uint8_t(word >> 8), low = uint8_t(word);
    bool written = file && file->Write(&high, 1) == 1 && file->Write(&low, 1) == 1;
    if (!written && activeEncode_)
        RaiseImageError(reinterpret_cast<j_common_ptr>(&activeEncode_->cinfo), ImageErrorWrite);
}

// Builds the segment in place: an empty marker, the JFXX header, a complete JPEG stream, padding,
// and last the length, known only then. False means it was dropped and the file position moved
// back to the marker.
bool GQXJPEGImageDocFile::WriteThumbnailSegment(JpegCompressRecord& record)
{
    GQXFile* file = GetFile();
    if (!file)
        return false;
    // Puts out four bytes, the marker and a length of 2; the flush brings them into the file so
    // that its position is real.
    jpeg_write_marker(&record.cinfo, JPEG_APP0, nullptr, 0);
    FlushDestination(record);
    uint32_t here = file->Seek(1, 0);
    // After a bare two-byte start marker, here is 6, marker 2 and lengthField 4.
    uint32_t marker = here - 4, lengthField = here - 2;
    auto drop = [&] {
        file->SeekTo(int32_t(marker));
        return false;
    };
    static const uint8_t jfxx[6] = {'J', 'F', 'X', 'X', 0, 0x10};
    if (file->Write(jfxx, 6) != 6)
        return drop();

    std::unique_ptr<GQXJPEGImageDocFile> thumbnail(
        static_cast<GQXJPEGImageDocFile*>(CreateGQXJPEGImageDocFile()));
    if (!thumbnail)
        return drop();
    // The file is only lent: it is detached before either return, ahead of the thumbnail object's
    // destruction.
    thumbnail->AttachFile(file);
    thumbnail->SetQuality(kThumbnailQuality);
    thumbnail->SetWriteJFIFHeader(false);
    if (GetFormatId() == FileTypeCameraTemplate) {
        thumbnail->SetWriteTablesEarly(true);
        thumbnail->SetSeparateQuantTables(true);
        thumbnail->SetSevenBitCoding(true);
    }
    // WriteImage would open the file anew and replace it, so the encoder is called directly.
    int encoded = thumbnail->EncodeImage(GetLoadedImage(), nullptr);
    thumbnail->DetachFile();
    if (encoded != 0)
        return drop();

    uint32_t end = file->SeekToEnd();
    static const uint8_t zeros[32] = {};
    while (end < kThumbnailSegmentEnd) {
        // From 3000 to 4048, 1048 zeros are needed: 32 full blocks and one of 24.
        uint32_t n = std::min<uint32_t>(32, kThumbnailSegmentEnd - end);
        if (file->Write(zeros, n) != int32_t(n))
            return drop();
        end += n;
    }
    // A segment's length is 16 bits: a thumbnail too large for one is left out.
    if (end - lengthField > 0xFFFF || file->SeekTo(int32_t(lengthField)) != lengthField)
        return drop();
    // The length counts its own two bytes: an end of 4048 and a length field at 4 give 4044.
    WriteBigEndianWord(uint16_t(end - lengthField));
    // The word left the position inside the segment; the compressor's next bytes must follow its
    // end.
    file->SeekToEnd();
    return true;
}
