#pragma once
// The registry of the file formats the program opens and saves, in
// registration order, and the factory that turns a file into the document
// file of its format: by extension first, then by content.
#include "filetypecodes.h"

#include "framework/text/gqstring.h"

#include <memory>
#include <vector>

class GQXDocumentFile;
class GQXFile;

using CreateDocumentFileFunction = GQXDocumentFile* (*)();

struct FileTypeEntry {
    CreateDocumentFileFunction create = nullptr;
    FileTypeCode code = 0;
    GQString filterText;  // shown in the dialogs' type lists
    char extension[12] {}; // with its dot
    GQString formatName;
};

// Appends an entry (registering a code twice gives two); 1, or 0 when memory runs out.
int RegisterFileType(CreateDocumentFileFunction create, FileTypeCode code, const char* filterText,
                     const char* extension, const char* formatName);
// The first entry of that code, or null.
const FileTypeEntry* FindFileType(FileTypeCode code);
// A new document file of exactly that type bound to a clone of file; the
// file is not examined. Null for a code not registered.
std::unique_ptr<GQXDocumentFile> CreateDocumentFileOfType(const GQXFile* file, FileTypeCode code);
// The first type whose code shares a bit with mask that takes the file:
// pass 1 those with the file's extension (ignoring case), pass 2 (with
// tryAll) every one; with probe each must accept the file's header. Null when none.
std::unique_ptr<GQXDocumentFile> CreateDocumentFile(const GQXFile* file, uint32_t mask, bool tryAll, bool probe);

// The registered types whose code shares a bit with a mask, in registration order.
class FileTypeList {
public:
    struct Entry {
        FileTypeCode code;
        GQString filterText;
        char extension[12];
        GQString formatName;
    };
    int Count() const { return static_cast<int>(entries_.size()); }
    FileTypeCode GetTypeCode(int i) const { return entries_[i].code; }
    const GQString& GetFilterText(int i) const { return entries_[i].filterText; }
    const char* GetExtension(int i) const { return entries_[i].extension; }
    const GQString& GetFormatName(int i) const { return entries_[i].formatName; }
    // Drops every entry of that code.
    void RemoveType(FileTypeCode code);

private:
    std::vector<Entry> entries_;
    friend FileTypeList GetFileTypeList(uint32_t mask);
};
FileTypeList GetFileTypeList(uint32_t mask);
