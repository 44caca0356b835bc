/*
 * Replaces the document-file layer for as long as a FakeDocumentFileServices lives, so that code
 * asking for a file by path or through the open dialog gets a FakeDocumentFile whose answers come
 * from plain fields a test can set.
 */
#pragma once
// Document files and a document-file layer for tests: every path is a picture
// of the type the test chooses; nothing is read or written.
#include "documentfileservices.h"

#include <memory>
#include <string>

struct FakeDocumentFile : FrameworkDocumentFile {
    FakeDocumentFile(std::string path, uint32_t type = 0x1000C) : path(std::move(path)), type(type) {}
    uint32_t GetFormatId() const override { return type; }
    bool HasFile() const override { return !path.empty(); }
    int GetPath(std::string& out) const override
    {
        out = path;
        return path.empty() ? 1 : 0;
    }
    int GetFileName(std::string& out) const override
    {
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
        // the name.
        out = path.substr(path.find_last_of('/') + 1);
        return path.empty() ? 1 : 0;
    }
    int ReadHeader() override { return headerResult; }
    const char* GetFileErrorText() const override { return errorText.empty() ? nullptr : errorText.c_str(); }
    int GetImageStatus() const override { return imageStatus; }

    std::string path;
    uint32_t type;
    int headerResult = 0;
    std::string errorText;
    int imageStatus = 0;
};

// Registers itself when built and leaves null behind, not the services that were there before, so
// the lifetimes of two must not overlap.
struct FakeDocumentFileServices : DocumentFileServices {
    FakeDocumentFileServices() { SetDocumentFileServices(this); }
    ~FakeDocumentFileServices() override { SetDocumentFileServices(nullptr); }

    std::unique_ptr<FrameworkDocumentFile> CreateDocumentFile(const std::string& path, uint32_t, bool, bool) override
    {
        // The requested type is ignored: the file has the default type until the test changes it.
        return std::make_unique<FakeDocumentFile>(path);
    }
    std::unique_ptr<FrameworkDocumentFile> RunOpenDialog(uint32_t) override
    {
        // An empty choice plays the part of a cancelled dialog.
        return openDialogChoice.empty() ? nullptr : std::make_unique<FakeDocumentFile>(openDialogChoice);
    }
    std::string openDialogChoice;
};
