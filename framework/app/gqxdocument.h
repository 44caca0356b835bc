#pragma once
// The framework's document: tied to the document file it was opened from or
// saved to, named "<type name><number>" until it is saved, asking before
// modified content is discarded, and saving through the document-file layer
// with the framework's error messages.
#include "documentfileservices.h"

#include "platform/docview/document.h"

#include <cstdint>
#include <memory>
#include <string>

class GQXImage;

class GQXDocument : public platform::Document {
public:
    // Results of SaveToFile that carry a detail in the message.
    static constexpr int kResultFileError = 7;
    static constexpr int kResultImageError = 8;
    static constexpr int kImageSizeNotAllowed = 13;

    GQXDocument();
    ~GQXDocument() override;

    // Reads the content from the document file just taken over.
    virtual bool LoadDocument() = 0;
    // Prepares the content of a new document.
    virtual bool InitNewDocument() = 0;
    virtual bool Close();
    // Writes the document to file: 0 on success, else a result code.
    virtual int SaveToFile(FrameworkDocumentFile& file) { return 0; }
    // Null: the document cannot be saved under another name.
    virtual std::unique_ptr<FrameworkSaveAsDialog> CreateSaveAsDialog() { return nullptr; }
    virtual const std::string& GetName() const { return name_; }
    virtual void SetName(const std::string& name) { name_ = name; }
    // The next number of the document's type: each type counts from 1.
    virtual int16_t GetNextUntitledNumber() = 0;
    virtual const std::string& GetTypeName() const = 0;
    virtual void UpdateViews(long hint) { UpdateAllViews(nullptr); }
    virtual GQXImage* CreateImage() { return nullptr; }

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    // Titles the document after its saved file, or after its name while it has none.
    void SetPathName(const std::string& path, bool addToRecent = true) override;
    bool SaveModified() override;

    FrameworkDocumentFile* GetDocumentFile() const { return file_.get(); }
    // -1 before OnNewDocument, the number of a new document, 0 once it has a
    // file, 1 when its file has no file object (it saves through Save As).
    int16_t GetNewNumber() const { return newNumber_; }
    void SetModified(bool modified) { SetModifiedFlag(modified); }
    void Save();
    void SaveAs();
    int LastSaveResult() const { return lastSaveResult_; }

private:
    void ShowSaveError(FrameworkDocumentFile& file, int result, bool saveAs);

    std::unique_ptr<FrameworkDocumentFile> file_;
    int16_t newNumber_ = -1;
    std::string name_;
    int lastSaveResult_ = 0;
};
