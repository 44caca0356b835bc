#pragma once
// One file seen as a document: a file object bound to a file-type code, a
// preview image (the loaded image, usually a thumbnail), a name and the
// file's metadata. It answers the questions the browsers and dialogs ask of
// any file, and renames and deletes files; the picture formats derive from
// GQXImageDocFile. Queries answer 0 when answered and 1 when there is no
// file object or the question is not supported.
#include "gqxproperty.h"

#include "framework/files/documentfileservices.h"
#include "framework/text/gqstring.h"

#include <cstdint>
#include <ctime>
#include <memory>

class GQPathString;
class GQXFile;
class GQXImage;
class GQXPropertySet;
class GQXUIContext;
class PreviewSurface;
struct GQRect;

class GQXDocumentFile : public FrameworkDocumentFile {
public:
    GQXDocumentFile();
    // The copy owns clones of the file object and the loaded image and a copy
    // of the properties, even when the original borrowed its file object.
    GQXDocumentFile(const GQXDocumentFile& other);
    GQXDocumentFile& operator=(const GQXDocumentFile&) = delete;
    ~GQXDocumentFile() override;

    virtual GQXDocumentFile* Clone() const = 0;
    // Takes ownership (null allowed), deleting the set held.
    virtual void SetPropertySet(GQXPropertySet* set);
    virtual GQXPropertySet* GetPropertySet() const { return properties_.get(); }
    virtual GQXProperty* GetProperty(PropertyId id) const;
    // Makes the set on first use; the set's SetValue result.
    virtual int SetProperty(PropertyId id, uint16_t type, uint32_t count, const void* value);
    uint32_t GetFormatId() const override { return formatId_; }
    // Renames the file within its folder, keeping a registered picture
    // extension; 0 done (or nothing to do), 1 refused or failed (told to the user).
    virtual int Rename(const GQString& newName);
    virtual GQXFile* GetFile() const { return file_; }
    // 0 when the file is of the class's format.
    virtual int ReadHeader(GQXUIContext* context) = 0;
    // 0 with the loaded image set from a thumbnail stored in the file.
    virtual int LoadThumbnail() { return 1; }
    virtual int MakeThumbnail(GQXUIContext* context) { return 1; }
    // The box's two diagonals.
    virtual void DrawPlaceholder(PreviewSurface& surface, const GQRect& box);
    virtual void FitRectToImage(GQRect& box) {}
    // Takes ownership (null allowed), deleting the image held.
    virtual void SetLoadedImage(GQXImage* image);
    virtual int GetFileName(GQString& name) const;
    virtual int SetName(const GQString& name);
    virtual int GetReadOnly(bool& readOnly) const;
    virtual int SetReadOnly(bool readOnly);
    virtual int GetPath(GQString& path) const;
    virtual int GetDirectory(GQString& folder) const;
    virtual int GetFileSize(uint32_t& size) const;
    virtual int QueryFormatId(uint32_t& id) const { return 1; }
    // Local times; GetCreationTime answers 0 (time 0) even without a file.
    virtual int GetCreationTime(std::time_t& time) const;
    virtual int GetModificationTime(std::time_t& time) const;
    virtual int GetAccessTime(std::time_t& time) const;
    // The locale's short date, with withTime a blank and the time.
    virtual int GetCreationDateText(GQString& text, bool withTime) const;
    virtual int GetModificationDateText(GQString& text, bool withTime) const;
    // Moves the file to the Trash (asking first for a read-only file);
    // 0 only when it is there.
    virtual int Delete();

    // FrameworkDocumentFile, for the framework's documents.
    bool HasFile() const override { return file_ != nullptr; }
    int GetPath(std::string& path) const override;
    int GetFileName(std::string& name) const override;
    int ReadHeader() override { return ReadHeader(nullptr); }
    const char* GetFileErrorText() const override;

    // Keeps a clone of file (the caller keeps file); null leaves none.
    void SetFile(const GQXFile* file);
    // Uses the caller's file object itself for the length of an operation.
    void AttachFile(GQXFile* file);
    void ReleaseFile();
    // Forgets the file object without deleting it.
    void DetachFile()
    {
        (void)ownedFile_.release(); // someone else deletes it
        file_ = nullptr;
    }
    bool IsFileBorrowed() const { return file_ && file_ != ownedFile_.get(); }
    GQXImage* GetLoadedImage() const { return loadedImage_.get(); }
    void ReleaseLoadedImage() { SetLoadedImage(nullptr); }
    const GQString& GetName() const { return name_; }
    bool WasThumbnailTried() const { return thumbnailTried_; }
    // Draws the preview fitted into box, loading a stored thumbnail once and,
    // with makeIfMissing, making one; true when a loaded image exists.
    bool DrawPreview(PreviewSurface& surface, const GQRect& box, bool makeIfMissing);

protected:
    void SetFormatId(uint32_t code) { formatId_ = code; }
    void SetThumbnailTried() { thumbnailTried_ = true; }

private:
    int DateText(std::time_t (GQXFile::*pick)() const, GQString& text, bool withTime) const;

    // The file object in use: the document file's own (ownedFile_) or one a caller lent it.
    GQXFile* file_ = nullptr;
    std::unique_ptr<GQXFile> ownedFile_;
    std::unique_ptr<GQXImage> loadedImage_;
    uint32_t formatId_ = 0;
    bool thumbnailTried_ = false;
    GQString name_;
    std::unique_ptr<GQXPropertySet> properties_;
    mutable GQString errorText_;
};
