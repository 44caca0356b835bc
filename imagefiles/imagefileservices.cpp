/*
 * Turns a path into a document file by wrapping it in a disk file for CreateDocumentFile, and
 * forwards the open dialog to a function set from outside. That function is kept in one static, so
 * it may be set before or after the services are installed.
 */
#include "imagefileservices.h"

#include "filetyperegistry.h"
#include "gqxdocumentfile.h"

#include "framework/files/documentfileservices.h"
#include "framework/files/gqxdiskfile.h"

namespace {

OpenDialogFunction& OpenDialog()
{
    static OpenDialogFunction run;
    return run;
}

class ImageFileServices final : public DocumentFileServices {
public:
    std::unique_ptr<FrameworkDocumentFile> CreateDocumentFile(const std::string& path, uint32_t mask, bool tryAll,
                                                              bool probe) override
    {
        GQXDiskFile file{GQPathString(path.c_str())};
        // The leading :: reaches the free function; without it the name would mean this method.
        return ::CreateDocumentFile(&file, mask, tryAll, probe);
    }
    std::unique_ptr<FrameworkDocumentFile> RunOpenDialog(uint32_t mask) override
    {
        return OpenDialog() ? OpenDialog()(mask) : nullptr;
    }
};

} // namespace

DocumentFileServices* InstallImageFileServices()
{
    static ImageFileServices services;
    SetDocumentFileServices(&services);
    return &services;
}

void SetOpenDialogFunction(OpenDialogFunction run) { OpenDialog() = std::move(run); }
