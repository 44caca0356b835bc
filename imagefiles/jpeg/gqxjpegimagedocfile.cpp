/*
 * Keeps the state of a JPEG document: its kind, its quality and its metadata, which is either a
 * camera text set or an Exif document. The Exif document works on the JPEG document's own file
 * without owning it, so replacing or destroying it detaches the file first. The segment reader
 * hands one in through AdoptExifDocument, which also changes kind and format id, while the segment
 * writer uses ReplaceExifDocument, which leaves both alone. SetMetadataPropertySet empties both
 * holders before filling one, and a changed user comment is passed on from SetProperty to the
 * stored one.
 */
#include "gqxjpegimagedocfile.h"

#include "filetypecodes.h"
#include "gqxexifimagedocfile.h"
#include "gqxpropertyset.h"
#include "propertyids.h"
#include "storedcomment.h"

#include "framework/files/gqxfile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The constructor reads this once, so a change reaches documents created later and leaves existing
// ones alone. Being atomic, it can be set and read from several threads without a lock.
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

GQXDocumentFile* GQXJFIFTemplateImageDocFile::CreateGQXJFIFTemplateImageDocFile()
{
    auto* file = new (std::nothrow) GQXJFIFTemplateImageDocFile;
    if (file) {
        file->SetFormatId(FileTypeCameraTemplate);
        file->SetKind(JPEGKindCameraTemplate);
    }
    return file;
}

void GQXJPEGImageDocFile::SetDefaultQuality(uint16_t quality) { defaultQuality = quality; }

uint16_t GQXJPEGImageDocFile::GetDefaultQuality() { return defaultQuality; }

GQXJPEGImageDocFile::GQXJPEGImageDocFile() : quality_(int16_t(defaultQuality.load())) {}

// The copy gets its own camera text set and its own clone of the Exif document, so changing one
// document's metadata leaves the other's alone. A failed allocation leaves that part null.
GQXJPEGImageDocFile::GQXJPEGImageDocFile(const GQXJPEGImageDocFile& other)
    : GQXImageDocFile(other), GQMJPEGImageDoc(other), kind_(other.kind_),
      cameraTextSet_(CopyOf(other.cameraTextSet_.get())), quality_(other.quality_),
      writeJFIFHeader_(other.writeJFIFHeader_), writeTablesEarly_(other.writeTablesEarly_),
      separateQuantTables_(other.separateQuantTables_), sevenBitCoding_(other.sevenBitCoding_),
      progressive_(other.progressive_)
{
    if (const GQXExifImageDocFile* exif = other.GetExifDocument()) {
        exif_.reset(static_cast<GQXExifImageDocFile*>(exif->Clone()));
        if (exif_) {
            exif_->ReleaseFile(); // the clone's own copy: it uses this document's file
            exif_->AttachFile(GetFile());
        }
    }
}

GQXJPEGImageDocFile::~GQXJPEGImageDocFile() = default;

void GQXJPEGImageDocFile::ExifDetach::operator()(GQXExifImageDocFile* exif) const
{
    exif->DetachFile(); // the file is the JPEG document's
    delete exif;
}

GQXExifImageDocFile* GQXJPEGImageDocFile::GetExifDocument() const
{
    // The document's file object may have been replaced since: the Exif
    // block always works on the current one.
    if (exif_ && exif_->GetFile() != GetFile())
        exif_->AttachFile(GetFile());
    return exif_.get();
}

// ExifDetach is not the incoming pointer's deleter, so ownership moves through the raw pointer.
// Null just empties the holder.
void GQXJPEGImageDocFile::ReplaceExifDocument(std::unique_ptr<GQXExifImageDocFile> exif)
{
    exif_.reset(exif.release());
}

void GQXJPEGImageDocFile::AdoptExifDocument(std::unique_ptr<GQXExifImageDocFile> exif)
{
    ReplaceExifDocument(std::move(exif));
    if (exif_) {
        kind_ = JPEGKindExif;
        SetFormatId(FileTypeExifJPEG);
    }
}

GQXDocumentFile* GQXJPEGImageDocFile::Clone() const { return new (std::nothrow) GQXJPEGImageDocFile(*this); }

// Out-of-range values are pulled to the nearest limit, not refused: 30 becomes 50 here but stays
// 30 in SetQualityAnyLevel.
void GQXJPEGImageDocFile::SetQuality(int16_t quality) { quality_ = std::clamp<int16_t>(quality, 50, 100); }

void GQXJPEGImageDocFile::SetQualityAnyLevel(int16_t quality) { quality_ = std::clamp<int16_t>(quality, 1, 100); }

GQXPropertySet* GQXJPEGImageDocFile::GetMetadataPropertySet() const
{
    // Camera text takes precedence over the Exif main set. The document keeps ownership of the set
    // returned.
    if (cameraTextSet_)
        return cameraTextSet_.get();
    return exif_ ? exif_->GetMainSet() : nullptr;
}

GQXPropertySet* GQXJPEGImageDocFile::GetThumbnailPropertySet() const
{
    return exif_ ? exif_->GetThumbnailSet() : nullptr;
}

// Takes ownership of the set, which must not be the one cameraTextSet_ holds, since that is
// deleted first. Group 1 becomes camera text, groups 2 and 3 become the main set of a new Exif
// document, and a set of another group is deleted on return. Null just clears the metadata.
void GQXJPEGImageDocFile::SetMetadataPropertySet(GQXPropertySet* given)
{
    std::unique_ptr<GQXPropertySet> set(given); // kept only where it is handed on
    cameraTextSet_.reset();
    ReplaceExifDocument(nullptr);
    if (!set)
        return;
    switch (set->GetGroup()) {
    case 1:
        cameraTextSet_ = std::move(set);
        kind_ = JPEGKindCameraText;
        break;
    case 2:
    case 3: {
        std::unique_ptr<GQXExifImageDocFile> exif(
            static_cast<GQXExifImageDocFile*>(GQXExifImageDocFile::CreateGQXExifImageDocFile()));
        if (!exif)
            return;
        exif->AttachFile(GetFile());
        exif->SetMainSet(set.release());
        AdoptExifDocument(std::move(exif));
        break;
    }
    default:
        break;
    }
}

// Ownership passes in either case: without an Exif document to hold it, the set is deleted here.
void GQXJPEGImageDocFile::SetThumbnailPropertySet(GQXPropertySet* set)
{
    std::unique_ptr<GQXPropertySet> owned(set);
    if (exif_)
        exif_->SetThumbnailSet(owned.release());
}

// The base class stores the value first, so the rewrite works on the new comment. The result is
// the base class's alone, as the rewrite reports nothing.
int GQXJPEGImageDocFile::SetProperty(PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    int result = GQXImageDocFile::SetProperty(id, type, count, value);
    if (id == PropId::kUserComment)
        RewriteUserComment(kind_ == JPEGKindExif);
    return result;
}

void GQMJPEGImageDoc::UpdateProperty(PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    auto* file = dynamic_cast<GQXJPEGImageDocFile*>(this);
    if (!file)
        return;
    file->SetProperty(id, type, count, value);
    if (id == PropId::kUserComment) {
        const GQXPropertySet* set = file->GetPropertySet();
        file->RewriteUserComment(set && set->GetGroup() == 2);
    }
}

void GQXJPEGImageDocFile::SetCommentLocation(uint32_t offset, uint32_t length)
{
    if (GQXProperty* comment = GetProperty(PropId::kUserComment))
        comment->SetStoredLocation(offset, length);
}

void GQXJPEGImageDocFile::RewriteUserComment(bool exifPrefix)
{
    RewriteStoredComment(*this, exifPrefix);
}
