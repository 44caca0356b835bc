#include "gqxjpegimagedocfile.h"

#include "filetypecodes.h"
#include "gqxfile.h"
#include "gqxpropertyset.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr PropertyId kUserComment = 0x169286;
// Exif's character code for text of no declared code: eight zero bytes.
constexpr uint32_t kCharacterCodeBytes = 8;

std::atomic<uint16_t> defaultQuality {95};

GQXPropertySet* CopyOf(const GQXPropertySet* set) { return set ? new (std::nothrow) GQXPropertySet(*set) : nullptr; }

} // namespace

GQXDocumentFile* GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()
{
    auto* file = new (std::nothrow) GQXJPEGImageDocFile;
    if (file) {
        file->SetFormatId(FileTypeJPEG);
        file->SetKind(JPEGKindPlain);
    }
    return file;
}

void GQXJPEGImageDocFile::SetDefaultQuality(uint16_t quality) { defaultQuality = quality; }

uint16_t GQXJPEGImageDocFile::GetDefaultQuality() { return defaultQuality; }

GQXJPEGImageDocFile::GQXJPEGImageDocFile() : quality_(int16_t(defaultQuality.load())) {}

GQXJPEGImageDocFile::GQXJPEGImageDocFile(const GQXJPEGImageDocFile& other)
    : GQXImageDocFile(other), GQMJPEGImageDoc(other), kind_(other.kind_),
      cameraTextSet_(CopyOf(other.cameraTextSet_)), exifSet_(CopyOf(other.exifSet_)), quality_(other.quality_),
      writeJFIFHeader_(other.writeJFIFHeader_), writeTablesEarly_(other.writeTablesEarly_),
      separateQuantTables_(other.separateQuantTables_), sevenBitCoding_(other.sevenBitCoding_),
      progressive_(other.progressive_)
{
}

GQXJPEGImageDocFile::~GQXJPEGImageDocFile()
{
    delete cameraTextSet_;
    delete exifSet_;
}

GQXDocumentFile* GQXJPEGImageDocFile::Clone() const { return new (std::nothrow) GQXJPEGImageDocFile(*this); }

void GQXJPEGImageDocFile::SetQuality(int16_t quality) { quality_ = std::clamp<int16_t>(quality, 50, 100); }

void GQXJPEGImageDocFile::SetQualityAnyLevel(int16_t quality) { quality_ = std::clamp<int16_t>(quality, 1, 100); }

GQXPropertySet* GQXJPEGImageDocFile::GetMetadataPropertySet() const
{
    return cameraTextSet_ ? cameraTextSet_ : exifSet_;
}

GQXPropertySet* GQXJPEGImageDocFile::GetThumbnailPropertySet() const { return nullptr; }

void GQXJPEGImageDocFile::SetMetadataPropertySet(GQXPropertySet* set)
{
    delete cameraTextSet_;
    cameraTextSet_ = nullptr;
    delete exifSet_;
    exifSet_ = nullptr;
    if (!set)
        return;
    switch (set->GetGroup()) {
    case 1:
        cameraTextSet_ = set;
        kind_ = JPEGKindCameraText;
        break;
    case 2:
    case 3:
        exifSet_ = set;
        kind_ = JPEGKindExif;
        SetFormatId(FileTypeExifJPEG);
        break;
    default:
        delete set;
    }
}

void GQXJPEGImageDocFile::SetThumbnailPropertySet(GQXPropertySet* set)
{
    // Kept by the Exif block once it is built; nothing holds it until then.
    delete set;
}

int GQXJPEGImageDocFile::SetProperty(PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    int result = GQXImageDocFile::SetProperty(id, type, count, value);
    if (id == kUserComment)
        RewriteUserComment(kind_ == JPEGKindExif);
    return result;
}

void GQMJPEGImageDoc::UpdateProperty(PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    auto* file = dynamic_cast<GQXJPEGImageDocFile*>(this);
    if (!file)
        return;
    file->SetProperty(id, type, count, value);
    if (id == kUserComment) {
        const GQXPropertySet* set = file->GetPropertySet();
        file->RewriteUserComment(set && set->GetGroup() == 2);
    }
}

// Writes the comment over its stored bytes in the file: never longer than
// they were, padded with blanks, behind the character code for Exif.
void GQXJPEGImageDocFile::RewriteUserComment(bool exifPrefix)
{
    const GQXProperty* comment = GetProperty(kUserComment);
    GQXFile* file = GetFile();
    uint32_t offset = 0, length = 0;
    if (!comment || !file)
        return;
    comment->GetStoredLocation(offset, length);
    if (offset == 0 || length == 0)
        return;
    const uint8_t* value = nullptr;
    uint8_t inlineByte;
    uint32_t size = comment->GetByteSize();
    if (comment->GetBuffer(value) != 0) {
        if (comment->GetByte(inlineByte) != 0)
            size = 0;
        value = &inlineByte;
    }
    std::vector<uint8_t> bytes(length, ' ');
    uint32_t at = 0;
    if (exifPrefix && length >= kCharacterCodeBytes) {
        std::fill_n(bytes.begin(), kCharacterCodeBytes, 0);
        at = kCharacterCodeBytes;
    }
    std::memcpy(bytes.data() + at, value, std::min(size, length - at));
    if (!file->Open(GQXFile::kReadWrite))
        return;
    if (file->SeekTo(int32_t(offset)) == offset)
        file->Write(bytes.data(), length);
    file->Close(0);
}
