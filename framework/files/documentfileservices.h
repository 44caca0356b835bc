#pragma once
// What the framework needs of the document-file layer, which is built on top
// of it: a document file seen from outside, the factory that recognises a
// file's type, the open dialog, and the hand-over slot through which a
// document under construction takes over the document file it opens.
#include <cstdint>
#include <memory>
#include <string>

class GQXDocument;

// One file seen as a document; the document-file layer's classes implement it.
class FrameworkDocumentFile {
public:
    virtual ~FrameworkDocumentFile() = default;
    // The file type code; its high 16 bits select a document template.
    virtual uint32_t GetFormatId() const = 0;
    // False for a document file without a file object (a picture in the camera).
    virtual bool HasFile() const = 0;
    // 0 with the full path, 1 when there is no file.
    virtual int GetPath(std::string& path) const = 0;
    // 0 with the file name and extension, 1 when there is no file.
    virtual int GetFileName(std::string& name) const = 0;
    // Reads and checks the header once: 0 when the file is of this format.
    virtual int ReadHeader() = 0;
    // The file object's last error text, or null.
    virtual const char* GetFileErrorText() const { return nullptr; }
    // The last image error of a picture file (13: size not allowed for the format).
    virtual int GetImageStatus() const { return 0; }
};

// The save-as dialog a document offers; null from Run on Cancel.
class FrameworkSaveAsDialog {
public:
    virtual ~FrameworkSaveAsDialog() = default;
    // A new document file of the chosen type for the chosen path, not yet written.
    virtual std::unique_ptr<FrameworkDocumentFile> Run(GQXDocument& document) = 0;
};

class DocumentFileServices {
public:
    virtual ~DocumentFileServices() = default;
    // The first registered type (of those whose code ANDs mask) that takes
    // the file: those with the file's extension first, then, with tryAll,
    // every one; with probe each must accept the file's header. Null when none.
    virtual std::unique_ptr<FrameworkDocumentFile> CreateDocumentFile(const std::string& path, uint32_t mask,
                                                                      bool tryAll, bool probe) = 0;
    // The open dialog; null on Cancel or for a file of no known type.
    virtual std::unique_ptr<FrameworkDocumentFile> RunOpenDialog(uint32_t mask) = 0;
};

// The services in use (not owned); null until the document-file layer installs them.
void SetDocumentFileServices(DocumentFileServices* services);
DocumentFileServices* GetDocumentFileServices();

// The hand-over slot: the document being opened next takes the file over.
void SetOpeningDocumentFile(std::unique_ptr<FrameworkDocumentFile> file);
FrameworkDocumentFile* GetOpeningDocumentFile();
std::unique_ptr<FrameworkDocumentFile> TakeOpeningDocumentFile();
