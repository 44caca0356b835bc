/*
 * Holds the installed services as a borrowed pointer and the file being opened in an owning slot:
 * setting the slot destroys a file still there, Get only lends it, and Take leaves the slot empty.
 */
#include "documentfileservices.h"

namespace {
DocumentFileServices* services = nullptr;

std::unique_ptr<FrameworkDocumentFile>& OpeningSlot()
{
    static std::unique_ptr<FrameworkDocumentFile> slot;
    return slot;
}
} // namespace

void SetDocumentFileServices(DocumentFileServices* s) { services = s; }
DocumentFileServices* GetDocumentFileServices() { return services; }

void SetOpeningDocumentFile(std::unique_ptr<FrameworkDocumentFile> file) { OpeningSlot() = std::move(file); }
FrameworkDocumentFile* GetOpeningDocumentFile() { return OpeningSlot().get(); }
std::unique_ptr<FrameworkDocumentFile> TakeOpeningDocumentFile() { return std::move(OpeningSlot()); }
