/*
 * Holds the header values of a picture document and answers questions about its picture, while the
 * file work is done by the GQXImageDocFile side of the same object, reached by a cast. The size
 * and mode getters go through ReadHeader, which reads the file only while its header is not marked
 * as read, and the format readers fill the fields by SetHeader and SetPalette. CreateImage and the
 * thumbnail methods build images to suit those values or a source picture. The camera questions
 * look up a property by id and write their output only when they have a value for it.
 */
#include "gqmimagedoc.h"

#include "filetypecodes.h"
#include "gqximagedocfile.h"
#include "gqxpropertyset.h"
#include "propertyids.h"
#include "propertytext.h"

#include "framework/progress/gqxprogress.h"
#include "framework/text/dateformat.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/image/imagecopy.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

using PropId::kMakerCameraId;
using PropId::kMakerMacro;
using PropId::kMakerQuality;
using PropId::kShootingRecord;
constexpr PropertyId kExifFlash = PropId::kFlash;
constexpr PropertyId kExifUserComment = PropId::kUserComment;
constexpr PropertyId kTiffMake = PropId::kMake;
constexpr PropertyId kTiffDateTime = PropId::kDateTime;
// Leading blanks a comment may have and still be shown: 19 are stripped, 20 or more hide the text.
constexpr int kMaxCommentIndent = 20;

// The three values of a shooting record, or false.
bool ShootingRecord(const GQXDocumentFile* file, uint32_t (&values)[3])
{
    const GQXProperty* p = file ? file->GetProperty(kShootingRecord) : nullptr;
    const uint8_t* buffer = nullptr;
    // The type and count are checked before the copy below, which takes the full size of the array
    // whatever the property holds.
    if (!p || p->GetType() != PropertyLong || p->GetCount() != 3 || p->GetBuffer(buffer) != 0)
        return false;
    std::memcpy(values, buffer, sizeof values);
    return true;
}

} // namespace

// The palette has a single owner, so the copy gets its own duplicate and either object can replace
// or hand over its palette alone.
GQMImageDoc::GQMImageDoc(const GQMImageDoc& other)
    : width_(other.width_), height_(other.height_), mode_(other.mode_),
      palette_(GQPalette::Duplicate(other.palette_.get())), xResolution_(other.xResolution_),
      yResolution_(other.yResolution_)
{
}

GQMImageDoc::~GQMImageDoc() = default;

// A sideways cast between two bases of one object, which needs the run-time type; it gives null
// when the object has no GQXImageDocFile base, and callers test for that.
GQXImageDocFile* GQMImageDoc::DocFile() { return dynamic_cast<GQXImageDocFile*>(this); }

const GQXDocumentFile* GQMImageDoc::DocumentFile() const { return dynamic_cast<const GQXDocumentFile*>(this); }

void GQMImageDoc::SetHeader(uint16_t width, uint16_t height, ColourMode mode, uint16_t xResolution,
                            uint16_t yResolution)
{
    width_ = width;
    height_ = height;
    mode_ = mode;
    xResolution_ = xResolution;
    yResolution_ = yResolution;
}

void GQMImageDoc::SetPalette(std::unique_ptr<GQPalette> palette) { palette_ = std::move(palette); }

std::unique_ptr<GQPalette> GQMImageDoc::TakePalette() { return std::move(palette_); }

int GQMImageDoc::ReadImage(GQXImage* target, GQXUIContext* context)
{
    GQXImageDocFile* file = DocFile();
    return file ? file->ReadImage(target, context) : ImageResultFailed;
}

int GQMImageDoc::WriteImage(GQXImage* source, GQXUIContext* context)
{
    GQXImageDocFile* file = DocFile();
    if (!file)
        return ImageResultFailed;
    int result = file->WriteImage(source, context);
    // The thumbnail is an extra: when none can be made, the previously loaded image stays and the
    // write still reports success.
    if (result == 0)
        if (GQXMemoryImage* thumbnail = MakeDefaultThumbnail(source, 0))
            file->SetLoadedImage(thumbnail);
    return result;
}

int GQMImageDoc::WriteWithoutThumbnail(GQXImage* source, GQXUIContext* context)
{
    GQXImageDocFile* file = DocFile();
    if (!file)
        return ImageResultFailed;
    // Lives until the return, so its level spans the whole write.
    GQXProgress progress(context);
    return file->WriteImage(source, context);
}

int GQMImageDoc::ReadHeader(GQXUIContext* context)
{
    GQXImageDocFile* file = DocFile();
    // Makes repeated getter calls cheap. The getters drop the result, so after a failed read they
    // return whatever the fields hold, which is zero for a size not yet set.
    if (!file || file->IsHeaderRead())
        return 0;
    return file->ReadImageHeader(context);
}

int GQMImageDoc::GetResolution(int16_t selector, uint16_t& x, uint16_t& y) const
{
    if (selector < 1)
        return 0;
    x = xResolution_;
    y = yResolution_;
    return 1;
}

uint16_t GQMImageDoc::GetWidth()
{
    ReadHeader(nullptr);
    return width_;
}

uint16_t GQMImageDoc::GetHeight()
{
    ReadHeader(nullptr);
    return height_;
}

uint32_t GQMImageDoc::GetColorMode()
{
    ReadHeader(nullptr);
    return mode_;
}

int GQMImageDoc::SetHeaderFromImage(const GQXImage* image)
{
    if (!image)
        return 0;
    width_ = uint16_t(image->Width());
    height_ = uint16_t(image->Height());
    mode_ = image->Mode();
    // Only an Indexed image replaces the palette; for other modes the one already held stays.
    if (mode_ == ModeIndexed) {
        palette_.reset(image->Palette() ? GQPalette::Duplicate(image->Palette()) : nullptr);
    }
    xResolution_ = yResolution_ = image->Resolution();
    // With the mark cleared, the next GetWidth, GetHeight or GetColorMode goes back to the file,
    // while the inline Width, Height and ColorMode return the values just set.
    if (GQXImageDocFile* file = DocFile())
        file->SetHeaderRead(false);
    return 1;
}

void GQMImageDoc::SetImageResolution(GQXImage* image) const
{
    if (image)
        image->SetResolution(xResolution_);
}

int GQMImageDoc::CreateImage(GQXImage* image)
{
    if (!image)
        return 1;
    // Must come before GetPalette below: this call triggers the header read, and GetPalette itself
    // reads nothing.
    auto mode = static_cast<ColourMode>(GetColorMode());
    int16_t width = int16_t(GetWidth()), height = int16_t(GetHeight());
    int result = image->Create(mode, width, height, GetPalette());
    if (result == 0)
        image->SetResolution(xResolution_);
    return result;
}

// The caller owns the returned picture. Every failure, from a null source to a failed copy, gives
// null, and the unique_ptr frees a half-made thumbnail on the way out.
GQXMemoryImage* GQMImageDoc::MakeThumbnail(GQXImage* source, int16_t width, int16_t height, int32_t)
{
    if (!source)
        return nullptr;
    GQRect fitted {0, 0, width, height};
    source->FitRect(&fitted, 0);
    int16_t w = int16_t(fitted.Width()), h = int16_t(fitted.Height());
    // Bilevel goes to Gray so that scaling can produce in-between shades; every mode other than
    // these two, Indexed included, becomes RGB and so needs no palette.
    ColourMode mode = source->Mode() == ModeGray || source->Mode() == ModeBilevel ? ModeGray : ModeRGB;
    std::unique_ptr<GQXMemoryImage> thumbnail(new (std::nothrow) GQXMemoryImage);
    // A very long, narrow source can fit to less than one pixel on a side, and then there is no
    // thumbnail.
    if (!thumbnail || w < 1 || h < 1 || thumbnail->Create(mode, w, h, nullptr) != 0)
        return nullptr;
    // CopyImage converts the mode and scales bilinearly, like a mode-changed then resized view.
    ChannelMask channels = mode == ModeRGB ? ChannelsRGB : ChannelsGray;
    if (CopyImage(thumbnail.get(), source, channels, 0, nullptr, 1) != 0)
        return nullptr;
    return thumbnail.release();
}

GQXMemoryImage* GQMImageDoc::MakeDefaultThumbnail(GQXImage* source, int32_t unused)
{
    const GQXDocumentFile* file = DocumentFile();
    bool exif = false;
    if (file) {
        uint32_t code = file->GetFormatId();
        const GQXPropertySet* set = file->GetPropertySet();
        // The type code alone does not decide: a file of another type also gets the larger size
        // when its property set belongs to group 2.
        exif = code == FileTypeExifJPEG || code == FileTypeExifTIFF || (set && set->GetGroup() == 2);
    }
    return exif ? MakeThumbnail(source, 160, 120, unused) : MakeThumbnail(source, 80, 60, unused);
}

int GQMImageDoc::GetWritableMode(uint32_t mode, uint32_t& out)
{
    GQXImageDocFile* file = DocFile();
    return file ? file->GetWritableMode(mode, out) : 0;
}

int GQMImageDoc::QueryColorMode(uint32_t& mode)
{
    mode = GetColorMode();
    return 0;
}

// Height comes first here, and both parameters have the same type, so swapped arguments would
// compile unnoticed.
int GQMImageDoc::QuerySize(uint16_t& height, uint16_t& width)
{
    width = GetWidth();
    height = GetHeight();
    return 0;
}

int GQMImageDoc::GetPanoramaInfo(uint32_t& first, uint32_t& second)
{
    uint32_t values[3];
    // The first value tells what the other two mean. A record of 3, 1, 5 gives first 1 and second
    // 5 here, and GetContinuousNumber turns it down.
    if (!ShootingRecord(DocumentFile(), values) || values[0] != 3)
        return 1;
    first = values[1];
    second = values[2];
    return 0;
}

int GQMImageDoc::GetContinuousNumber(uint32_t& number)
{
    uint32_t values[3];
    // A record of 1, 7, 0 gives picture number 7; the third value is not used.
    if (!ShootingRecord(DocumentFile(), values) || (values[0] != 1 && values[0] != 2))
        return 1;
    number = values[1];
    return 0;
}

int GQMImageDoc::FlagProperty(uint32_t id, uint16_t& out)
{
    const GQXDocumentFile* file = DocumentFile();
    const GQXProperty* p = file ? file->GetProperty(id) : nullptr;
    if (!p)
        return 1;
    uint16_t value;
    // When the property exists but can't be read as a short, out keeps its old value and the
    // answer is still 0, so callers should preset it.
    if (p->GetShort(value) == 0)
        out = value == 1 ? 1 : 0;
    return 0;
}

int GQMImageDoc::GetFlash(uint16_t& fired) { return FlagProperty(kExifFlash, fired); }

int GQMImageDoc::GetMacro(uint16_t& macro) { return FlagProperty(kMakerMacro, macro); }

int GQMImageDoc::TextProperty(uint32_t id, GQString& text)
{
    const GQXDocumentFile* file = DocumentFile();
    const GQXProperty* p = file ? file->GetProperty(id) : nullptr;
    if (!p)
        return 1;
    FormatPropertyText(*p, text);
    return 0;
}

int GQMImageDoc::GetCameraId(GQString& text) { return TextProperty(kMakerCameraId, text); }

int GQMImageDoc::GetMake(GQString& text) { return TextProperty(kTiffMake, text); }

// Strips leading blanks, so three blanks and "Sea" give "Sea". When the comment is hidden the
// answer is still 0 and text is left as it was, so callers should pass it in empty.
int GQMImageDoc::GetComment(GQString& text)
{
    GQString comment;
    if (TextProperty(kExifUserComment, comment) != 0 || comment.IsEmpty())
        return 1;
    const char* p = comment.CStr();
    int blanks = 0;
    // Stops at the terminator at the latest, since zero is not a blank.
    while (p[blanks] == ' ')
        ++blanks;
    // A comment that is only a run of blanks (cameras pad the field) stays unseen.
    if (p[blanks] != 0 && blanks < kMaxCommentIndent)
        text = p + blanks;
    return 0;
}

int GQMImageDoc::GetQuality(uint32_t& quality)
{
    const GQXDocumentFile* file = DocumentFile();
    const GQXProperty* p = file ? file->GetProperty(kMakerQuality) : nullptr;
    uint16_t value;
    // Stricter than FlagProperty: a property of another type, or one that can't be read, counts as
    // not available.
    if (!p || p->GetType() != PropertyShort || p->GetShort(value) != 0)
        return 1;
    quality = value;
    return 0;
}

int GQMImageDoc::GetDateText(GQString& text, bool longForm)
{
    // The raw stamp goes into a local string, so text is untouched when the file has no date.
    GQString stamp;
    if (TextProperty(kTiffDateTime, stamp) != 0)
        return 1;
    text = longForm ? FormatExifDateTime(stamp, true) : FormatExifDate(stamp);
    return 0;
}
