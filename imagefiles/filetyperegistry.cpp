/*
 * Keeps a process-wide list of document file types and makes the right document object for a given
 * file. RegisterFileType fills the list, and lookups scan it from the front, so an earlier entry
 * wins over a later one that also fits. CreateDocumentFile runs TryPass once with the file's
 * extension and, if allowed, again without it; Make builds each candidate. GetFileTypeList hands
 * out copies, so RemoveType on such a list leaves the registry as it was.
 */
#include "filetyperegistry.h"

#include "gqxdocumentfile.h"

#include "framework/files/gqxfile.h"

#include <cstring>
#include <new>

namespace {

// Filled once at start-up on the user-interface thread, read afterwards.
std::vector<std::unique_ptr<FileTypeEntry>>& Entries()
{
    // Built on the first call, so registration doesn't depend on the order in which other static
    // objects are initialised.
    static std::vector<std::unique_ptr<FileTypeEntry>> entries;
    return entries;
}

void CopyExtension(char (&to)[12], const char* from)
{
    std::strncpy(to, from ? from : "", sizeof to - 1);
    // strncpy adds no terminator when the source has 11 or more characters, so the last byte is
    // set by hand.
    to[sizeof to - 1] = 0;
}

std::unique_ptr<GQXDocumentFile> Make(const FileTypeEntry& entry, const GQXFile* file)
{
    std::unique_ptr<GQXDocumentFile> document(entry.create());
    if (document)
        document->SetFile(file);
    return document;
}

// One pass: nullopt-like (found false) to go on, or the answer (which may be null).
bool TryPass(const GQXFile* file, uint32_t mask, const char* extension, bool probe,
             std::unique_ptr<GQXDocumentFile>& answer)
{
    for (const auto& entry : Entries()) {
        // Any shared bit is enough: 0x1000C & 0x10001 is 0x10000, so a full picture code used as
        // mask selects other picture types too.
        if (!(entry->code & mask))
            continue;
        if (extension && GQString(entry->extension).Compare(extension, true) != 0)
            continue;
        answer = Make(*entry, file);
        // A creator that returns null ends the search with a null answer; only a failed header
        // probe moves on to the next entry.
        if (!answer || !probe || answer->ReadHeader(nullptr) == 0)
            return true;
        answer.reset();
    }
    return false;
}

} // namespace

int RegisterFileType(CreateDocumentFileFunction create, FileTypeCode code, const char* filterText,
                     const char* extension, const char* formatName)
{
    std::unique_ptr<FileTypeEntry> entry(new (std::nothrow) FileTypeEntry);
    if (!entry)
        return 0;
    entry->create = create;
    entry->code = code;
    entry->filterText = filterText;
    CopyExtension(entry->extension, extension);
    entry->formatName = formatName;
    // Entries are held by pointer, so a result of FindFileType stays valid when the vector grows.
    Entries().push_back(std::move(entry));
    return 1;
}

const FileTypeEntry* FindFileType(FileTypeCode code)
{
    for (const auto& entry : Entries())
        if (entry->code == code)
            return entry.get();
    return nullptr;
}

std::unique_ptr<GQXDocumentFile> CreateDocumentFileOfType(const GQXFile* file, FileTypeCode code)
{
    const FileTypeEntry* entry = FindFileType(code);
    return entry ? Make(*entry, file) : nullptr;
}

std::unique_ptr<GQXDocumentFile> CreateDocumentFile(const GQXFile* file, uint32_t mask, bool tryAll, bool probe)
{
    GQString extension = file ? file->GetExtension() : GQString();
    std::unique_ptr<GQXDocumentFile> answer;
    // No extension becomes "", which matches only entries registered without one; a null here
    // would let every extension through.
    if (TryPass(file, mask, extension.IsEmpty() ? "" : extension.CStr(), probe, answer))
        return answer;
    if (tryAll && TryPass(file, mask, nullptr, probe, answer))
        return answer;
    return nullptr;
}

FileTypeList GetFileTypeList(uint32_t mask)
{
    FileTypeList list;
    for (const auto& entry : Entries()) {
        if (!(entry->code & mask))
            continue;
        FileTypeList::Entry e {entry->code, entry->filterText, {}, entry->formatName};
        std::memcpy(e.extension, entry->extension, sizeof e.extension);
        list.entries_.push_back(e);
    }
    return list;
}

void FileTypeList::RemoveType(FileTypeCode code)
{
    std::erase_if(entries_, [code](const Entry& e) { return e.code == code; });
}
