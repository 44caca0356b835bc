/*
 * Keeps a document file's state around one pointer, file_, which each metadata query tests before
 * asking the file object. That pointer refers either to the clone in ownedFile_ or to an object
 * lent by a caller, so the methods work on file_ and leave deletion to ownedFile_. Rename and
 * Delete take the path from the same object, put refusals or questions to the user in message
 * boxes, and answer 1 when nothing was done. DrawPreview fills the loaded image lazily through the
 * virtual LoadThumbnail and MakeThumbnail, which derived classes override.
 */
#include "gqxdocumentfile.h"

#include "filetyperegistry.h"
#include "gqxpropertyset.h"
#include "previewsurface.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/files/gqxfile.h"
#include "framework/text/dateformat.h"
#include "framework/text/gqpathstring.h"
#include "framework/text/gqrect.h"
#include "framework/text/localedatesettings.h"
#include "imaging/image/gqximage.h"
#include "platform/files/trash.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <new>

namespace {

constexpr int kMaxPathCharacters = 259;

using platform::WithFirstPlaceholder;

void ShowWithName(unsigned id, const std::string& name)
{
    platform::ShowMessageText(id, WithFirstPlaceholder(id, name), {name});
}

std::string Text(const GQString& s) { return s.IsEmpty() ? std::string() : std::string(s.CStr()); }

// Accepts 1 to 259 bytes: a name of 259 passes, one of 260 or an empty one is refused. The folder
// is not counted.
bool LengthAllowed(const std::string& name)
{
    return !name.empty() && name.size() <= std::size_t(kMaxPathCharacters);
}

} // namespace

GQXDocumentFile::GQXDocumentFile() = default;

// The tried flag is not copied, so a copy without a loaded image looks for a stored thumbnail
// again on its first DrawPreview.
GQXDocumentFile::GQXDocumentFile(const GQXDocumentFile& other)
    : FrameworkDocumentFile(other), formatId_(other.formatId_), name_(other.name_)
{
    if (other.file_) {
        ownedFile_.reset(other.file_->Clone());
        file_ = ownedFile_.get();
    }
    if (other.loadedImage_)
        loadedImage_.reset(other.loadedImage_->Clone());
    // When this allocation fails the copy simply has no property set, and GetProperty then answers
    // null.
    if (other.properties_)
        properties_.reset(new (std::nothrow) GQXPropertySet(*other.properties_));
}

// Defined here because the header only declares the file, image and property set classes, and
// unique_ptr needs the complete types to delete them.
GQXDocumentFile::~GQXDocumentFile() = default;

void GQXDocumentFile::SetPropertySet(GQXPropertySet* set)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the set and keep a
    // dangling pointer.
    if (set != properties_.get())
        properties_.reset(set);
}

GQXProperty* GQXDocumentFile::GetProperty(PropertyId id) const
{
    return properties_ ? properties_->Find(id) : nullptr;
}

int GQXDocumentFile::SetProperty(PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    // A set made here stays even if SetValue then fails, so a later GetPropertySet can answer an
    // empty set.
    if (!properties_) {
        properties_.reset(new (std::nothrow) GQXPropertySet);
        if (!properties_)
            return GQXProperty::kNoMemory;
    }
    return properties_->SetValue(id, type, count, value);
}

// The clone is made before the old object is deleted, so file may be the very object this document
// file owns.
void GQXDocumentFile::SetFile(const GQXFile* file)
{
    // A clone is always the document file's own, whatever it held before.
    ownedFile_.reset(file ? file->Clone() : nullptr);
    file_ = ownedFile_.get();
}

// An owned object stays alive behind the lent one until SetFile or ReleaseFile deletes it. The
// lent object must outlive its use here, as nothing in this class deletes it.
void GQXDocumentFile::AttachFile(GQXFile* file)
{
    file_ = file;
}

// Deletes an owned object, but merely forgets a lent one.
void GQXDocumentFile::ReleaseFile()
{
    ownedFile_.reset();
    file_ = nullptr;
}

void GQXDocumentFile::SetLoadedImage(GQXImage* image)
{
    // The same guard as for the property set: handing back the held image must not delete it.
    if (image != loadedImage_.get())
        loadedImage_.reset(image);
}

int GQXDocumentFile::GetFileName(GQString& name) const
{
    const char* path = file_ ? file_->GetPath() : nullptr;
    if (!path)
        return 1;
    name = GQPathString(path).GetFileName();
    return 0;
}

int GQXDocumentFile::GetFileName(std::string& name) const
{
    GQString text;
    if (GetFileName(text) != 0)
        return 1;
    name = Text(text);
    return 0;
}

// Changes the stored name alone; GetFileName keeps answering from the file object's path.
int GQXDocumentFile::SetName(const GQString& name)
{
    name_ = name;
    return 0;
}

int GQXDocumentFile::GetReadOnly(bool& readOnly) const
{
    if (!file_)
        return 1;
    readOnly = file_->IsReadOnly() != 0;
    return 0;
}

int GQXDocumentFile::SetReadOnly(bool readOnly)
{
    if (!file_)
        return 1;
    return (readOnly ? file_->SetReadOnly() : file_->ClearReadOnly()) ? 0 : 1;
}

int GQXDocumentFile::GetPath(GQString& path) const
{
    const char* p = file_ ? file_->GetPath() : nullptr;
    if (!p)
        return 1;
    path = p;
    return 0;
}

int GQXDocumentFile::GetPath(std::string& path) const
{
    GQString text;
    if (GetPath(text) != 0)
        return 1;
    path = Text(text);
    return 0;
}

int GQXDocumentFile::GetDirectory(GQString& folder) const
{
    GQString path;
    if (GetPath(path) != 0)
        return 1;
    folder = GQPathString(path).GetDirectory(false);
    return 0;
}

int GQXDocumentFile::GetFileSize(uint32_t& size) const
{
    // Size and time queries clear their result first, so a failed one leaves 0; the text queries
    // leave their argument untouched on failure.
    size = 0;
    if (!file_)
        return 1;
    size = file_->GetSize();
    return 0;
}

int GQXDocumentFile::GetCreationTime(std::time_t& time) const
{
    time = 0;
    if (file_)
        time = file_->GetCreationTimeLocal();
    return 0;
}

int GQXDocumentFile::GetModificationTime(std::time_t& time) const
{
    time = 0;
    if (!file_)
        return 1;
    time = file_->GetModifiedTimeLocal();
    return 0;
}

int GQXDocumentFile::GetAccessTime(std::time_t& time) const
{
    time = 0;
    if (!file_)
        return 1;
    time = file_->GetAccessTimeLocal();
    return 0;
}

int GQXDocumentFile::DateText(std::time_t (GQXFile::*pick)() const, GQString& text, bool withTime) const
{
    if (!file_)
        return 1;
    // The file's times are local wall-clock times already: break them down as they are.
    std::time_t t = (file_->*pick)();
    struct tm local {};
    // A local-time conversion would apply the zone offset twice: 14:00 in a zone two hours ahead
    // of UTC would show as 16:00.
    gmtime_r(&t, &local);
    LoadLocaleDateSettings();
    text = FormatDate(local, kDateShort);
    if (withTime) {
        text += GQString(" ");
        text += FormatTime(local, 0);
    }
    return 0;
}

int GQXDocumentFile::GetCreationDateText(GQString& text, bool withTime) const
{
    return DateText(&GQXFile::GetCreationTimeLocal, text, withTime);
}

int GQXDocumentFile::GetModificationDateText(GQString& text, bool withTime) const
{
    return DateText(&GQXFile::GetModifiedTimeLocal, text, withTime);
}

// The text lives in errorText_, so the pointer holds only until the next call changes that string
// or the document file is deleted.
const char* GQXDocumentFile::GetFileErrorText() const
{
    if (!file_ || file_->GetError() == 0)
        return nullptr;
    file_->GetErrorText(errorText_);
    return errorText_.IsEmpty() ? nullptr : errorText_.CStr();
}

int GQXDocumentFile::Rename(const GQString& newName)
{
    std::string entered = Text(newName);
    // The text as typed is kept apart, because name is cut and extended below while the
    // invalid-name messages show what the user entered.
    std::string name = entered;
    if (!LengthAllowed(name)) {
        ShowWithName(quelvarstrings::kInvalidFileName, entered);
        return 1;
    }
    GQString current;
    if (GetFileName(current) != 0)
        return 1;
    // An unchanged name must end here: the existence test below would find the file itself and
    // refuse it.
    if (current.Compare(newName, true) == 0)
        return 0;
    GQString path;
    if (GetPath(path) != 0)
        return 1;

    // A registered picture extension stays: the name typed loses its own.
    std::string extension = GQPathString(path).GetExtension();
    bool keepExtension = false;
    FileTypeList types = GetFileTypeList(FileTypePictureMask);
    for (int i = 0; i < types.Count() && !keepExtension; ++i)
        keepExtension = !extension.empty() && GQString(types.GetExtension(i)).Compare(extension.c_str(), true) == 0;
    if (keepExtension) {
        // With .bmp registered, renaming old.bmp to "new.jpg" cuts the name to "new", and the old
        // extension then makes it "new.bmp".
        std::size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    // Checked again because the cut can leave nothing: ".jpg" becomes an empty name.
    if (!LengthAllowed(name) || GQPathString(name.c_str()).ValidateFileName() != GQPathString::kNameValid) {
        ShowWithName(quelvarstrings::kInvalidFileName, entered);
        return 1;
    }
    if (keepExtension)
        name += extension;

    GQPathString pathString(path);
    std::string target = std::string(pathString.GetDirectory(true)) + name;
    if (GQXDiskFile(GQPathString(target.c_str())).Exists()) {
        ShowWithName(quelvarstrings::kFileExists, name);
        return 1;
    }
    // The base GetPath has already answered 0 above, which it does only with a file object, so
    // file_ is not null here.
    if (!file_->Rename(GQPathString(target.c_str()))) {
        // The file keeps its name; the user learns why.
        GQString why;
        file_->GetErrorText(why);
        platform::ShowMessageText(0, name + "\n" + Text(why), {name});
        return 1;
    }
    // Set only after the rename succeeded, so a refusal leaves the stored name as it was.
    SetName(GQString(name.c_str()));
    return 0;
}

int GQXDocumentFile::Delete()
{
    if (!file_)
        return 1;
    GQString path;
    if (GetPath(path) != 0)
        return 1;
    // Any answer but Yes returns before the flag is cleared or the file closed, leaving both
    // untouched.
    if (file_->IsReadOnly()) {
        std::string name = GQPathString(path).GetFileName();
        std::string text = WithFirstPlaceholder(quelvarstrings::kDeleteReadOnlyQuestion, name);
        if (platform::ShowMessageText(quelvarstrings::kDeleteReadOnlyQuestion, text, {name},
                                      platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
            return 1;
        file_->ClearReadOnly();
    }
    // The path was fetched earlier, so the move needs nothing more from the file object, which is
    // closed first and stays bound afterwards.
    file_->Close(0);
    return platform::MoveToTrash(Text(path)) ? 0 : 1;
}

void GQXDocumentFile::DrawPlaceholder(PreviewSurface& surface, const GQRect& box)
{
    surface.DrawLine(box.left, box.top, box.right, box.bottom);
    surface.DrawLine(box.right, box.top, box.left, box.bottom);
}

// Results of loading and making are ignored; whether loadedImage_ is set decides what is drawn.
bool GQXDocumentFile::DrawPreview(PreviewSurface& surface, const GQRect& box, bool makeIfMissing)
{
    if (!loadedImage_ && !thumbnailTried_) {
        LoadThumbnail();
        // Set whether or not a thumbnail was found, so repaints do not search the file again.
        // Making one has no such flag: with makeIfMissing it is attempted on each draw until an
        // image exists.
        thumbnailTried_ = true;
    }
    if (!loadedImage_ && makeIfMissing)
        MakeThumbnail(nullptr);
    // Fitted only after the loading steps, so that an override can use the new image's
    // proportions; the base version leaves the whole box.
    GQRect fitted = box;
    FitRectToImage(fitted);
    if (!loadedImage_) {
        DrawPlaceholder(surface, fitted);
        return false;
    }
    GQRect source {0, 0, loadedImage_->Width(), loadedImage_->Height()};
    surface.DrawImage(fitted, *loadedImage_, source);
    return true;
}
