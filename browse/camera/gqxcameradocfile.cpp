/*
 * Answers questions about one camera picture and downloads it, by passing its index to a camera
 * control that it borrows and never deletes. Names and shot data go through a cache made on first
 * use; one read of a record fills several fields, and a failed read leaves them unread, so the
 * next question tries again. Downloads are not cached: the control gives either a file or raw
 * pixels, which are encoded as JPEG. The result is then opened as a document and decoded, for the
 * preview or for writing a new JPEG. Methods return 0 for success, and the control must outlive
 * this object.
 */
#include "gqxcameradocfile.h"

#include "gqxcameractrl.h"

#include "framework/files/gqxmemoryfile.h"
#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "framework/text/gqpathstring.h"
#include "imagefiles/filetypecodes.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imagefiles/propertyids.h"
#include "imaging/image/channelmask.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/system/littleendian.h"
#include "resources/quelvarstrings.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// Means that there is no value to give, not only that the camera is away: GetContinuousNumber
// returns it for a picture outside a series.
constexpr int kNotAvailable = 1;
constexpr int kNoType = 3;

// Takes the pointer by reference to clear it as well. Null is fine, so failure paths can call it
// whether or not a download produced a file.
void DeleteFile(GQXFile*& file)
{
    delete file;
    file = nullptr;
}

} // namespace

void CCachedCameraImageData::Reset()
{
    pictureName = "";
    // The time needs its own mark, because -1 is a value the camera can give: as 0xFFFFFFFF it
    // makes GetProperty store an empty date.
    recordingTime = -2;
    flash = macro = quality = protect = sequenceMarker = sequenceNumber = marker4096Seen = firstValue = -1;
}

GQXCameraDocFile::GQXCameraDocFile(GQXCameraCtrl* control, int32_t pictureIndex)
    : control_(control), index_(pictureIndex)
{
    SetFormatId(FileTypeCameraPicture);
}

// The cache is left out, so a clone asks the camera for itself. The control pointer is shared, not
// duplicated.
GQXCameraDocFile::GQXCameraDocFile(const GQXCameraDocFile& other)
    : GQXImageDocFile(other), control_(other.control_), index_(other.index_), written_(other.written_)
{
    SetFormatId(FileTypeCameraPicture);
}

GQXCameraDocFile::~GQXCameraDocFile() = default;

GQXDocumentFile* GQXCameraDocFile::Clone() const { return new (std::nothrow) GQXCameraDocFile(*this); }

CCachedCameraImageData& GQXCameraDocFile::Cache() const
{
    if (!cache_)
        cache_ = std::make_unique<CCachedCameraImageData>();
    return *cache_;
}

// Asks the device on each call, with the main window disabled meanwhile, so it is worth looking in
// the cache first.
bool GQXCameraDocFile::Connected() const { return control_ && control_->IsDeviceEnabled(); }

// A computed property is stored in the document and then fetched from there, so the returned
// pointer belongs to the document. Later calls find it in the first lookup and do not ask the
// camera again.
GQXProperty* GQXCameraDocFile::GetProperty(PropertyId id) const
{
    if (GQXProperty* held = GQXDocumentFile::GetProperty(id))
        return held;
    auto* self = const_cast<GQXCameraDocFile*>(this);
    if (id == PropId::kDateTime) {
        uint32_t time = 0;
        if (GetRecordingTime(time) != 0)
            return nullptr;
        GQString text;
        if (time == 0) {
            text.LoadString(quelvarstrings::kNotRecorded);
        } else if (time != 0xFFFFFFFFu) {
            // Seconds since 1970, formatted without any time zone shift: 86400 gives "1970:01:02
            // 00:00:00". That is 19 characters, stored with a count of 20. For 0xFFFFFFFF this
            // branch is skipped and the text stays empty, stored with a count of 1.
            std::time_t t = std::time_t(time);
            std::tm utc {};
            gmtime_r(&t, &utc);
            text.Format("%04d:%02d:%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                        utc.tm_min, utc.tm_sec);
        }
        // The terminating NUL is stored too: readers take the value as a C text.
        const char* chars = text.CStr() ? text.CStr() : "";
        if (self->SetProperty(id, PropertyAscii, uint32_t(std::strlen(chars) + 1), chars) != 0)
            return nullptr;
        return GQXDocumentFile::GetProperty(id);
    }
    if (id == PropId::kShootingRecord) {
        // The first value tells the kind and the rest depend on it: picture 7 of a continuous
        // series gives 2, 7, 0. The panorama kind, 3, is reached only if a derived class overrides
        // GetPanoramaInfo, since the one in this class returns 1.
        int32_t values[3] = {};
        int32_t number = 0, a = 0, b = 0;
        if (GetContinuousNumber(number) == 0) {
            values[0] = 2;
            values[1] = number;
        } else if (GetPanoramaInfo(a, b) == 0) {
            values[0] = 3;
            values[1] = a;
            values[2] = b;
        } else {
            return nullptr;
        }
        if (self->SetProperty(id, PropertyLong, 3, values) != 0)
            return nullptr;
        return GQXDocumentFile::GetProperty(id);
    }
    return nullptr;
}

int GQXCameraDocFile::GetFileName(GQString& name) const { return GetPictureName(name); }

int GQXCameraDocFile::ReadImage(GQXImage*, GQXUIContext*) { return SetStatus(ImageErrorUnsupported); }

int GQXCameraDocFile::WriteImage(GQXImage*, GQXUIContext*) { return SetStatus(ImageErrorUnsupported); }

int GQXCameraDocFile::ReadImageHeader(GQXUIContext*) { return SetStatus(ImageErrorUnsupported); }

int GQXCameraDocFile::GetCopyName(GQString& name, int) const
{
    int r = GetFileName(name);
    if (r != 0)
        return r;
    GQPathString check(name);
    const char* text = name.CStr() ? name.CStr() : "";
    // Two dots are refused anywhere in the name, so even "a..b.jpg" is replaced.
    if (check.ValidateFileName() != GQPathString::kNameValid || std::strstr(text, "..")) {
        char made[16];
        // Index 0 gives PIC00001.JPG. The remainder keeps the number to four digits, so index 9999
        // gives PIC00000.JPG and numbers repeat after 10000 pictures. The 12 characters and the
        // NUL fit the buffer.
        std::snprintf(made, sizeof made, "PIC0%04d.JPG", (index_ + 1) % 10000);
        name = made;
    }
    return 0;
}

// An empty cached name means not read, so a picture whose name the camera gives as empty is asked
// for each time. When not connected the name is cleared; when the control's call fails it is left
// as it was.
int GQXCameraDocFile::GetPictureName(GQString& name) const
{
    CCachedCameraImageData& cache = Cache();
    if (!cache.pictureName.IsEmpty()) {
        name = cache.pictureName;
        return 0;
    }
    if (!Connected()) {
        name = "";
        return kNotAvailable;
    }
    char buffer[GQXCameraCtrl::kPhotoIdentifierSize] = {};
    int r = control_->GetPhotoIdentifier(int16_t(index_), buffer, sizeof buffer);
    if (r == 0) {
        name = buffer;
        cache.pictureName = buffer;
    }
    return r;
}

// Fills the cache from the 32 byte record, whose numbers are little-endian. The cache is changed
// only after the control has reported success, so a failure leaves no half-read fields.
int GQXCameraDocFile::ReadPictureInfo(CCachedCameraImageData& cache) const
{
    if (!Connected())
        return kNotAvailable;
    uint8_t record[GQXCameraCtrl::kInfoRecordSize] = {};
    int r = control_->GetPictureInfo(int16_t(index_), record);
    if (r != 0)
        return r;
    cache.firstValue = int32_t(platform::GetLe32(record));
    cache.quality = int32_t(platform::GetLe32(record + 12));
    cache.protect = int32_t(platform::GetLe32(record + 16));
    cache.recordingTime = int32_t(platform::GetLe32(record + 20));
    cache.sequenceMarker = int32_t(platform::GetLe32(record + 28));
    // With any other marker the sequence number stays at -1, which GetContinuousNumber takes as no
    // number.
    if (cache.sequenceMarker == 256 || cache.sequenceMarker == 4096)
        cache.sequenceNumber = int32_t(platform::GetLe32(record + 24));
    if (cache.sequenceMarker == 4096)
        cache.marker4096Seen = 1;
    return 0;
}

// The flash value is the only one taken from this record, at bytes 64 to 67. The macro setting has
// a call of its own in GetShotSettings.
int GQXCameraDocFile::ReadPictureTag(CCachedCameraImageData& cache) const
{
    if (!Connected())
        return kNotAvailable;
    uint8_t record[GQXCameraCtrl::kTagRecordSize] = {};
    int r = control_->GetPictureInfoTag(int16_t(index_), record);
    if (r == 0)
        cache.flash = int32_t(platform::GetLe32(record + 64));
    return r;
}

// Serves the getters for single record fields. The first one asked reads the whole record, and the
// others are then answered without the camera. If the camera's value equals notRead, the record is
// read again each time. On failure value is left untouched.
int GQXCameraDocFile::InfoField(int32_t CCachedCameraImageData::*field, int32_t notRead, int32_t& value) const
{
    CCachedCameraImageData& cache = Cache();
    if (cache.*field == notRead)
        if (int r = ReadPictureInfo(cache))
            return r;
    value = cache.*field;
    return 0;
}

int GQXCameraDocFile::GetRecordingTime(uint32_t& time) const
{
    int32_t value = 0;
    int r = InfoField(&CCachedCameraImageData::recordingTime, -2, value);
    if (r == 0)
        time = uint32_t(value);
    return r;
}

int GQXCameraDocFile::GetProtectFlag(uint8_t& flag) const
{
    int32_t value = 0;
    int r = InfoField(&CCachedCameraImageData::protect, -1, value);
    // Only exactly 1 counts as protected; other values give 0.
    if (r == 0)
        flag = value == 1;
    return r;
}

int GQXCameraDocFile::GetFirstInfoValue(uint32_t& value) const
{
    int32_t first = 0;
    int r = InfoField(&CCachedCameraImageData::firstValue, -1, first);
    if (r == 0)
        value = uint32_t(first);
    return r;
}

// Does not stop at a failure: the three outputs are set in any case, and the first failure of the
// flash or quality reading is returned. Callers can therefore use what was read even when the
// result is not 0.
int GQXCameraDocFile::GetShotSettings(uint8_t& flash, uint8_t& macro, uint16_t& quality) const
{
    CCachedCameraImageData& cache = Cache();
    int result = 0;
    if (cache.flash == -1)
        if (int r = ReadPictureTag(cache))
            result = r;
    flash = cache.flash == 1;
    if (cache.macro == -1 && control_) {
        int16_t value = 0;
        if (control_->GetPhotoMacroSetting(int16_t(index_), &value) == 0)
            cache.macro = value;
    }
    macro = cache.macro == 1; // a failing question counts as macro off
    int32_t stored = -1;
    if (int r = InfoField(&CCachedCameraImageData::quality, -1, stored))
        result = result ? result : r;
    // Keeps the low 16 bits. If the record could not be read, stored is still -1 and quality
    // becomes 65535.
    quality = uint16_t(stored);
    return result;
}

int GQXCameraDocFile::GetContinuousNumber(int32_t& number) const
{
    int32_t marker = 0;
    if (int r = InfoField(&CCachedCameraImageData::sequenceMarker, -1, marker))
        return r;
    // InfoField has read the record by now, so the number belongs to the marker just fetched.
    const CCachedCameraImageData& cache = Cache();
    // Marker 4096 also comes with a sequence number, but it does not count as continuous shooting.
    if (marker != 256)
        return kNotAvailable;
    if (cache.sequenceNumber < 0)
        return kNotAvailable;
    number = cache.sequenceNumber;
    return 0;
}

// May set *out even when it returns a failure, so the caller has to delete the file in both cases
// and should start with a null pointer.
int GQXCameraDocFile::DownloadPicture(GQXFile** out, GQXUIContext* context)
{
    if (!control_ || index_ == kNoPicture)
        return kNotAvailable;
    GQXProgress progress(context);
    int r;
    // The two ways count pictures differently: the file calls take the index from 0, the data
    // calls from 1. The first picture is 0 here and 1 in the other branch.
    if (control_->CameraSupportsDownloadedFiles()) {
        GQXMemoryFile* file = nullptr;
        r = control_->GetNativePhoto(&file, int16_t(index_), &progress);
        *out = file;
    } else {
        r = DownloadThroughData(int16_t(index_ + 1), out, false, &progress);
    }
    // The return value says that the download failed; the control's own error number goes into the
    // status.
    if (r != 0)
        SetStatus(EImageError(control_->GetLastError()));
    return r;
}

int GQXCameraDocFile::DownloadThumbnail(GQXFile** out)
{
    if (!control_ || index_ == kNoPicture)
        return kNotAvailable;
    int r;
    if (control_->CameraSupportsDownloadedFiles()) {
        GQXMemoryFile* file = nullptr;
        r = control_->GetNativeThumbnail(&file, int16_t(index_));
        *out = file;
    } else {
        r = DownloadThroughData(int16_t(index_ + 1), out, true, nullptr);
    }
    if (r != 0)
        SetStatus(EImageError(control_->GetLastError()));
    return r;
}

// The mask limits the search to picture formats, so a downloaded file of another kind gives
// kNoType and an empty out.
int GQXCameraDocFile::OpenDownloadedFile(GQXFile* file, std::unique_ptr<GQXDocumentFile>& out)
{
    out = CreateDocumentFile(file, FileTypePictureMask, true, true);
    return out ? 0 : kNoType;
}

int GQXCameraDocFile::ReadDocumentHeader(GQXDocumentFile* file) { return file->ReadHeader(nullptr); }

// The header must have been read before, because the size, colour mode and palette of the new
// image come from it. image is set only on success.
int GQXCameraDocFile::DecodeDocument(GQXImageDocFile& document, std::unique_ptr<GQXImage>& image)
{
    GQMImageDoc* header = document.ImageDoc();
    if (!header)
        return SetStatus(ImageErrorUnsupported);
    auto made = std::unique_ptr<GQXMemoryImage>(new (std::nothrow) GQXMemoryImage);
    if (!made)
        return ImageResultNoMemory;
    if (made->Create(ColourMode(header->GetColorMode()), int16_t(header->GetWidth()), int16_t(header->GetHeight()),
                     header->GetPalette()) != 0) {
        int32_t latched = made->TakeLastError();
        SetStatus(EImageError(latched));
        // A failed Create must not look like success, so an error number of 0 is replaced by
        // ImageResultFailed.
        return latched ? latched : ImageResultFailed;
    }
    int r = document.ReadImage(made.get(), nullptr);
    if (r != 0) {
        SetStatus(document.GetStatus());
        return r;
    }
    image = std::move(made);
    return 0;
}

int GQXCameraDocFile::LoadThumbnail()
{
    GQXFile* downloaded = nullptr;
    int r = DownloadThumbnail(&downloaded);
    if (r != 0) {
        // A failed download can still have produced a file.
        DeleteFile(downloaded);
        return r;
    }
    std::unique_ptr<GQXDocumentFile> document;
    r = OpenDownloadedFile(downloaded, document); // the document keeps a copy of the file
    DeleteFile(downloaded);
    if (r != 0)
        return r;
    if ((r = ReadDocumentHeader(document.get())) != 0)
        return r;
    auto* picture = dynamic_cast<GQXImageDocFile*>(document.get());
    if (!picture)
        return SetStatus(ImageErrorUnsupported);
    std::unique_ptr<GQXImage> image;
    if ((r = DecodeDocument(*picture, image)) != 0)
        return r;
    // Gives up ownership: from here on the image belongs to the document file.
    SetLoadedImage(image.release());
    return 0;
}

// Downloads the picture, opens it to learn its format, and then either passes the file on or
// decodes it and writes a new JPEG. *out is null on every failure, and the caller owns it on
// success.
int GQXCameraDocFile::DownloadAsJPEG(GQXFile** out, GQXUIContext* context)
{
    *out = nullptr;
    GQXFile* downloaded = nullptr;
    int r = DownloadPicture(&downloaded, context);
    if (r != 0) {
        DeleteFile(downloaded);
        return r;
    }
    std::unique_ptr<GQXDocumentFile> document;
    if ((r = OpenDownloadedFile(downloaded, document)) != 0) {
        DeleteFile(downloaded);
        return r;
    }
    // A JPEG of any other format id than the Exif one takes the long way and is encoded again.
    if (document->GetFormatId() == FileTypeExifJPEG) {
        // The camera's own file, Exif segment and all.
        *out = downloaded;
        return 0;
    }
    auto* picture = dynamic_cast<GQXImageDocFile*>(document.get());
    if (!picture) {
        DeleteFile(downloaded);
        return SetStatus(ImageErrorUnsupported);
    }
    picture->SetFile(nullptr); // drop its own copy: it works on the download itself
    picture->AttachFile(downloaded);
    std::unique_ptr<GQXImage> image;
    r = ReadDocumentHeader(picture);
    if (r == 0)
        r = DecodeDocument(*picture, image);
    // The document must let go of the file before it is deleted, since the document itself lives
    // until the function ends.
    picture->ReleaseFile();
    DeleteFile(downloaded);
    if (r != 0)
        return r;
    std::unique_ptr<GQXDocumentFile> jpeg(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
    auto* writer = dynamic_cast<GQXImageDocFile*>(jpeg.get());
    auto* file = new (std::nothrow) GQXMemoryFile;
    if (!writer || !file) {
        delete file;
        return ImageResultNoMemory;
    }
    writer->AttachFile(file);
    r = writer->WriteImage(image.get(), nullptr);
    // Detached before the file is either deleted or handed to the caller, because the writer is
    // destroyed on return and must not hold the file then.
    writer->ReleaseFile();
    if (r != 0) {
        SetStatus(writer->GetStatus());
        delete file;
        return r;
    }
    *out = file;
    return 0;
}

int GQXCameraDocFile::DownloadThroughData(int16_t number, GQXFile** out, bool thumbnail, GQXProgress* progress)
{
    // The writer is made before the camera is asked, so a missing writer does not cost a whole
    // transfer.
    std::unique_ptr<GQXDocumentFile> jpeg(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
    auto* writer = dynamic_cast<GQXImageDocFile*>(jpeg.get());
    if (!writer)
        return ImageResultNoMemory;
    // Starts out empty with colour kind 0, which EncodeRawPicture refuses, so a record the control
    // left unfilled is not encoded.
    CameraRawPicture record;
    int r = thumbnail ? control_->GetNativeThumbnailData(&record, number)
                      : control_->GetNativePhotoData(&record, number, progress);
    if (r == 0)
        r = EncodeRawPicture(record, writer, out);
    return r;
}

int GQXCameraDocFile::EncodeRawPicture(const CameraRawPicture& record, GQXImageDocFile* jpeg, GQXFile** out)
{
    if (!jpeg || !out)
        return 0;
    ColourMode mode;
    int bytesPerPixel;
    if (record.colourKind == 2) {
        mode = ModeGray;
        bytesPerPixel = 1;
    } else if (record.colourKind == 5) {
        mode = ModeRGB;
        bytesPerPixel = 3;
    } else {
        return kNotAvailable;
    }
    // Width and height are passed on as int16_t, so 32767 is the largest usable value; 32768 would
    // turn into -32768.
    if (!record.rows || record.width == 0 || record.height == 0 || record.width > 0x7FFF || record.height > 0x7FFF)
        return kNotAvailable;
    auto image = std::unique_ptr<GQXMemoryImage>(new (std::nothrow) GQXMemoryImage);
    if (!image)
        return ImageResultNoMemory;
    if (int r = image->Create(mode, int16_t(record.width), int16_t(record.height), nullptr))
        return r;
    GQRect all {0, 0, int16_t(record.width), int16_t(record.height)};
    // The rows are taken as packed, without padding: an RGB picture 640 pixels wide has 1920 bytes
    // per row.
    image->WriteRect(record.rows, int32_t(record.width) * bytesPerPixel, &all, mode == ModeGray ? ChannelsGray : ChannelsRGB, 0, 0);
    image->SetResolution(record.resolution);
    auto* file = new (std::nothrow) GQXMemoryFile;
    if (!file)
        return ImageResultNoMemory;
    *out = file;
    // The writer only borrows the file. ReleaseFile has to come before the return, because the
    // caller owns the file through *out while DownloadThroughData destroys the writer.
    jpeg->AttachFile(file);
    jpeg->WriteImage(image.get(), nullptr);
    jpeg->ReleaseFile();
    return 0;
}
