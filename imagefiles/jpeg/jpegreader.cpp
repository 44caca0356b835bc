// Reading: the header probe, the decode into an image, reduced decodes for thumbnails.
#include "filetypecodes.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "jpegsegments.h"
#include "jpegstreams.h"
#include "propertyids.h"

#include "framework/files/gqxfile.h"
#include "framework/progress/gqxprogress.h"
#include "imaging/image/gqximage.h"
#include "platform/system/debugoutput.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr uint16_t kFallbackResolution = 72;
constexpr int kBandRows = 8;
// Image coordinates are signed 16-bit.
constexpr unsigned kMaxSide = 32767;

bool Plausible(double dpi) { return dpi >= 16 && dpi <= 4096; }

// The band belongs to the record and not to the decoding function, because a longjmp skips that
// function's cleanup. The source manager goes last, after the decompressor that reads through it.
void EndDecompress(JpegDecompressRecord& record)
{
    if (record.created)
        jpeg_destroy_decompress(&record.cinfo);
    record.created = false;
    delete[] record.band;
    record.band = nullptr;
    RemoveSourceManager(record);
}

// Ends the decompressor and frees the record however the read ends; the
// functions that call setjmp take the record by reference and own nothing.
struct DecompressRecordRelease {
    void operator()(JpegDecompressRecord* record) const
    {
        EndDecompress(*record);
        delete record;
    }
};
using DecompressRecordOwner = std::unique_ptr<JpegDecompressRecord, DecompressRecordRelease>;

// A camera template stores samples in seven bits above a set top bit.
void ExpandSevenBitSamples(uint8_t* bytes, std::size_t count)
{
    // The shift pushes the marker bit out of the byte and fills the lowest bit: 0x80 gives 1, 0xC0
    // gives 0x81 and 0xFF stays 0xFF. A byte without its top bit becomes 0.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = (bytes[i] & 0x80) ? uint8_t((bytes[i] << 1) | 1) : 0;
}

} // namespace

// Tries the file's density, then the stored property rounded to a whole number, then 72. A density
// of 1 with a stored 299.7 gives 300; with a stored 5, or without leave to consult the properties,
// it gives 72.
uint16_t GQXJPEGImageDocFile::ResolutionOrFallback(uint16_t density, PropertyId fallback,
                                                    bool consultProperties) const
{
    if (Plausible(density))
        return density;
    double stored = 0;
    const GQXProperty* property = consultProperties ? GetProperty(fallback) : nullptr;
    if (property && property->GetDouble(stored) == 0) {
        double dpi = double(long(stored + 0.5));
        if (Plausible(dpi))
            return uint16_t(dpi);
    }
    return kFallbackResolution;
}

// Call this only while the caller's setjmp is in force, since a refused frame is reported through
// the error manager. The code after the checks relies on RaiseImageError not returning: mode has
// no value on that path.
void GQXJPEGImageDocFile::HeaderFromFrame(JpegDecompressRecord& record, bool consultProperties)
{
    jpeg_decompress_struct& cinfo = record.cinfo;
    if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide)
        RaiseImageError(reinterpret_cast<j_common_ptr>(&cinfo), ImageErrorBadContent);
    ColourMode mode;
    if (cinfo.num_components == 3)
        mode = ModeRGB;
    else if (cinfo.num_components == 1)
        mode = ModeGray;
    else
        RaiseImageError(reinterpret_cast<j_common_ptr>(&cinfo), ImageErrorUnsupported);
    // The density unit is not looked at: cameras write dots per inch whatever the unit says.
    SetHeader(uint16_t(cinfo.image_width), uint16_t(cinfo.image_height), mode,
              ResolutionOrFallback(cinfo.X_density, PropId::kXResolution, consultProperties),
              ResolutionOrFallback(cinfo.Y_density, PropId::kYResolution, consultProperties));
}

EImageError GQXJPEGImageDocFile::RunHeader(JpegDecompressRecord& record)
{
    record.cinfo.err = InitJpegErrorManager(record.error);
    if (setjmp(record.error.recovery))
        return record.error.detail;
    // Set before the call because creation can itself fail through the error manager, and what it
    // had set up must still be destroyed.
    record.created = true;
    jpeg_create_decompress(&record.cinfo);
    if (!InstallSourceManager(record))
        return ImageErrorNoMemory;
    // A thumbnail stream inside the file has no say about the file's metadata.
    if (!embeddedStream_) {
        jpeg_set_marker_processor(&record.cinfo, JPEG_APP0 + 1, ReadExifSegment);
        jpeg_set_marker_processor(&record.cinfo, JPEG_APP0 + 12, ReadCameraTextSegment);
    }
    if (!embeddedStream_ && !IsFileBorrowed()) {
        // Only the segments found now decide what kind of JPEG file this is,
        // and what camera text it has: none of an earlier read stays.
        SetFormatId(FileTypeJPEG);
        kind_ = JPEGKindPlain;
        cameraTextSet_.reset();
    }
    // This call runs the marker processors, and an Exif segment changes kind_ and the format id.
    // The reset above must therefore come before it, and HeaderFromFrame, which may look up the
    // resolution in the properties just read, after it.
    jpeg_read_header(&record.cinfo, TRUE);
    HeaderFromFrame(record, true);
    return ImageErrorNone;
}

// An embedded stream or a borrowed file is neither opened nor closed here; that stays with whoever
// supplied it.
int GQXJPEGImageDocFile::ReadImageHeader(GQXUIContext*)
{
    GQXFile* file = GetFile();
    bool opens = !embeddedStream_ && !IsFileBorrowed();
    if (opens && (!file || !file->Open(GQXFile::kRead)))
        return SetStatus(ImageErrorOpen);
    // Stands as the result when the record cannot be allocated and the block below is skipped.
    EImageError detail = ImageErrorNoMemory;
    if (DecompressRecordOwner record {new (std::nothrow) JpegDecompressRecord {}}) {
        record->document = this;
        try {
            detail = RunHeader(*record);
        } catch (...) {
            platform::OutputDebugText("Caught unknown exception");
            record.reset(); // the decompressor ends before the file closes
            if (opens)
                file->Close(0);
            throw;
        }
    }
    if (opens)
        file->Close(0);
    return SetStatus(detail);
}

// Installs no marker processors of its own for Exif or camera text, so decoding the pixels leaves
// the metadata from the header read in place.
EImageError GQXJPEGImageDocFile::RunDecode(JpegDecompressRecord& record, GQXImage* target, GQXProgress& progress)
{
    record.cinfo.err = InitJpegErrorManager(record.error);
    if (setjmp(record.error.recovery))
        return record.error.detail;
    record.created = true;
    jpeg_create_decompress(&record.cinfo);
    record.cinfo.mem->max_memory_to_use = kJpegWorkMemoryLimit;
    if (!InstallSourceManager(record))
        return ImageErrorNoMemory;
    jpeg_decompress_struct& cinfo = record.cinfo;
    jpeg_read_header(&cinfo, TRUE);
    if (!IsHeaderRead()) {
        HeaderFromFrame(record, false);
        SetHeaderRead(true);
    }
    // Repeats the checks of HeaderFromFrame, which is skipped when the header was read earlier.
    if (cinfo.num_components != 1 && cinfo.num_components != 3)
        return ImageErrorUnsupported;
    if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide)
        return ImageErrorBadContent;
    // The scale has to be set between jpeg_read_header, which resets it, and
    // jpeg_start_decompress, which fixes the output size from it.
    if (scaleEighths_ < 8) {
        cinfo.scale_num = unsigned(scaleEighths_);
        cinfo.scale_denom = 8;
    }
    jpeg_start_decompress(&cinfo);

    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    const int32_t rowBytes = width * cinfo.output_components;
    record.band = new (std::nothrow) uint8_t[std::size_t(rowBytes) * kBandRows];
    if (!record.band)
        return ImageErrorNoMemory;
    const ChannelMask channels = target->ChannelFlags() & ChannelsColour;
    const bool sevenBit = GetFormatId() == FileTypeCameraTemplate;
    JSAMPROW rows[kBandRows];
    for (int i = 0; i < kBandRows; ++i)
        rows[i] = record.band + std::size_t(i) * rowBytes;
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = int(cinfo.output_scanline);
        int n = std::min(kBandRows, height - y);
        // The library may return fewer rows than asked for, so the band is filled in as many calls
        // as it takes. A picture 20 rows high goes through in bands of 8, 8 and 4.
        for (int got = 0; got < n;) {
            JDIMENSION read = jpeg_read_scanlines(&cinfo, rows + got, JDIMENSION(n - got));
            if (read == 0)
                return ImageErrorNoMemory; // cannot happen with a source that never suspends
            got += int(read);
        }
        if (sevenBit)
            ExpandSevenBitSamples(record.band, std::size_t(rowBytes) * n);
        GQRect rect {0, int16_t(y), int16_t(width), int16_t(y + n)};
        if (target->WriteRect(record.band, rowBytes, &rect, channels, 1, 0) != 0)
            return ImageErrorTargetRefused;
        progress.SetPos((y + n) * 100 / height);
        // Leaving early needs no cleanup here, as the record's owner ends the decompressor. Bands
        // already written stay in the target.
        if (progress.IsCancelled())
            return ImageErrorCancelled;
    }
    jpeg_finish_decompress(&cinfo);
    return ImageErrorNone;
}

// Expects the file to be open already. Unlike ReadImageHeader, it turns an exception into an error
// status, so ReadImage still gets to close the file.
int GQXJPEGImageDocFile::DecodeImage(GQXImage* target, GQXUIContext* context)
{
    GQXProgress progress(context);
    if (!target)
        return SetStatus(ImageErrorBadContent);
    DecompressRecordOwner record {new (std::nothrow) JpegDecompressRecord {}};
    if (!record)
        return SetStatus(ImageErrorNoMemory);
    record->document = this;
    EImageError detail;
    try {
        detail = RunDecode(*record, target, progress);
    } catch (...) {
        platform::OutputDebugText("Caught unknown exception");
        detail = ImageErrorBadContent;
    }
    record.reset();
    return SetStatus(detail);
}

int GQXJPEGImageDocFile::ReadImage(GQXImage* target, GQXUIContext* context)
{
    GQXFile* file = GetFile();
    if (!file || !file->Open(GQXFile::kRead))
        return SetStatus(ImageErrorOpen);
    int result = DecodeImage(target, context);
    file->Close(0);
    return result;
}

// The smallest scale M/8 (M from 1 to 8) whose picture still covers the
// picture fitted into a box of that size. The library rounds the scaled
// sides up, as this does.
int GQXJPEGImageDocFile::ReducedScale(int16_t boxWidth, int16_t boxHeight)
{
    long w = Width(), h = Height();
    if (w < 1 || h < 1)
        return 8;
    // The limit of 1.0 keeps a large box from enlarging the picture. For 800 by 600 in a box of
    // 320 by 240 the fitted size is 320 by 240; M = 3 gives 300 by 225, too small, so M = 4 with
    // 400 by 300 is chosen.
    double fit = std::min({double(boxWidth) / w, double(boxHeight) / h, 1.0});
    long fittedWidth = std::max(1L, long(w * fit)), fittedHeight = std::max(1L, long(h * fit));
    for (int m = 1; m < 8; ++m)
        if ((w * m + 7) / 8 >= fittedWidth && (h * m + 7) / 8 >= fittedHeight)
            return m;
    return 8;
}

// Gives the size ReadReducedImage will produce for the same box, so that a target can be made to
// match. A side of 801 at M = 4 comes to 401.
void GQXJPEGImageDocFile::GetReducedSize(int16_t boxWidth, int16_t boxHeight, int16_t& width, int16_t& height)
{
    long m = ReducedScale(boxWidth, boxHeight);
    width = int16_t((Width() * m + 7) / 8);
    height = int16_t((Height() * m + 7) / 8);
}

int GQXJPEGImageDocFile::ReadReducedImage(GQXImage* target, int16_t boxWidth, int16_t boxHeight,
                                          GQXUIContext* context)
{
    // RunDecode picks the scale up from this member. It goes back to 8 afterwards, or the next
    // plain ReadImage would also come out reduced.
    scaleEighths_ = ReducedScale(boxWidth, boxHeight);
    int result = ReadImage(target, context);
    scaleEighths_ = 8;
    return result;
}
